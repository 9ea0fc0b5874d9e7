#pragma once
// Values packed into bytes for the messages between the processes of a run, and read back in
// the same order. Only trivially copyable values, strings and vectors of them.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <stdexcept>

class ByteWriter {
 public:
  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "packed values are plain data");
    append(&value, sizeof(T));
  }
  void put(const std::string& text) {
    put<std::uint64_t>(text.size());
    append(text.data(), text.size());
  }
  template <class T>
  void put(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>, "packed values are plain data");
    put<std::uint64_t>(values.size());
    append(values.data(), values.size() * sizeof(T));
  }
  const std::vector<char>& bytes() const { return m_bytes; }

 private:
  void append(const void* data, std::size_t size) {
    if (size == 0) return;
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + size);
    std::memcpy(m_bytes.data() + at, data, size);
  }

  std::vector<char> m_bytes;
};

class ByteReader {
 public:
  ByteReader(const char* data, std::size_t size) : m_pos(data), m_end(data + size) {}
  explicit ByteReader(const std::vector<char>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  template <class T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>, "packed values are plain data");
    T value;
    std::memcpy(&value, take(sizeof(T)), sizeof(T));
    return value;
  }
  std::string getString() {
    const std::uint64_t size = get<std::uint64_t>();
    const char* begin = take(size);
    return std::string(begin, size);
  }
  template <class T>
  std::vector<T> getVector() {
    const std::uint64_t size = get<std::uint64_t>();
    std::vector<T> values(size);
    if (size > 0) std::memcpy(values.data(), take(size * sizeof(T)), size * sizeof(T));
    return values;
  }
  bool atEnd() const { return m_pos == m_end; }

 private:
  // A message shorter than its reader expects is a fault of the program, not of the input.
  const char* take(std::size_t size) {
    if (size > (std::size_t)(m_end - m_pos)) throw std::logic_error("a message between processes was cut short");
    const char* at = m_pos;
    m_pos += size;
    return at;
  }

  const char* m_pos;
  const char* m_end;
};
