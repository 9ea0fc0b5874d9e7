// The run's own files: made afresh in place of a stale plain file, and nothing else in their
// place is written through, followed or removed.
#include "run/WorkingFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/RunKerfel.h"
#include "support/RunErrorCheck.h"

namespace {

// A regular expression anchored at the start, with | and . escaped.
const char* const kRefused = "^ERROR\\| work\\.file in the working directory is a symbolic link or not a regular file";

// What occupies work.file before each test.
enum class InPlace { kNothing, kPlainFile, kLinkToAFile, kDanglingLink, kDirectory };

struct WorkingFileCase {
  const char* name;
  InPlace inPlace;
  bool refused;
};

class WorkingFiles : public ::testing::TestWithParam<WorkingFileCase> {
 protected:
  void SetUp() override {
    // m_other is the target of the link in kLinkToAFile and must keep its content in every case.
    writeFile(m_other, "the user's\n");
    switch (GetParam().inPlace) {
      case InPlace::kNothing:
        break;
      case InPlace::kPlainFile:
        // A second name of the stale file shows whether it was written in place.
        writeFile(m_path, "stale\n");
        // link() makes a hard link, so stale-copy and work.file name one inode.
        ASSERT_EQ(link(m_path.c_str(), m_dir.file("stale-copy").c_str()), 0);
        break;
      case InPlace::kLinkToAFile:
        ASSERT_EQ(symlink(m_other.c_str(), m_path.c_str()), 0);
        break;
      case InPlace::kDanglingLink:
        // The target is never made; expectOthersUntouched checks that nothing was written through
        // the link.
        ASSERT_EQ(symlink(m_dir.file("nowhere").c_str(), m_path.c_str()), 0);
        break;
      case InPlace::kDirectory:
        ASSERT_TRUE(std::filesystem::create_directory(m_path));
        writeFile(m_path + "/inside", "kept\n");
        break;
    }
  }
  // Whatever was there besides the run's own file is as it was.
  void expectOthersUntouched() {
    EXPECT_EQ(readFile(m_other), "the user's\n");
    EXPECT_FALSE(fileExists(m_dir.file("nowhere")));
    if (GetParam().inPlace == InPlace::kPlainFile) {
      EXPECT_EQ(readFile(m_dir.file("stale-copy")), "stale\n");
    }
    if (GetParam().inPlace == InPlace::kDirectory) {
      EXPECT_EQ(readFile(m_path + "/inside"), "kept\n");
    }
  }

  TempDir m_dir;
  // m_dir is declared first, so it exists when these paths are built from it.
  std::string m_path = m_dir.file("work.file");
  std::string m_other = m_dir.file("other.file");
};

TEST_P(WorkingFiles, AreCreatedAfreshOrRefused) {
  int fd = -1;
  const auto create = [&] { fd = vLib::createWorkingFile(m_path, 0644); };
  if (GetParam().refused) {
    // A refused case must end the run, checked by endsRunWith against 1 and kRefused.
    EXPECT_TRUE(endsRunWith(create, 1, kRefused));
  } else {
    create();
    ASSERT_GE(fd, 0);
    vLib::FdOutputBuffer file(fd, 4);
    std::ostream(&file) << "new content\n";
    // close() must report success before the content is read back.
    ASSERT_TRUE(file.close());
    EXPECT_EQ(readFile(m_path), "new content\n");
  }
  expectOthersUntouched();
}

TEST_P(WorkingFiles, AreRemovedOnlyWhenPlainFiles) {
  vLib::removeIfRegular(m_path);
  // The error_code overload keeps a missing path from throwing. symlink_status does not follow
  // links, so a dangling link still counts as present. The path must remain in exactly the refused
  // cases: link, dangling link and directory.
  std::error_code ignored;
  EXPECT_EQ(std::filesystem::symlink_status(m_path, ignored).type() != std::filesystem::file_type::not_found,
            GetParam().refused);
  expectOthersUntouched();
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Cases, WorkingFiles,
                         ::testing::Values(WorkingFileCase{"Absent", InPlace::kNothing, false},
                                           WorkingFileCase{"StalePlainFile", InPlace::kPlainFile, false},
                                           WorkingFileCase{"LinkToAFile", InPlace::kLinkToAFile, true},
                                           WorkingFileCase{"DanglingLink", InPlace::kDanglingLink, true},
                                           WorkingFileCase{"Directory", InPlace::kDirectory, true}),
                         [](const ::testing::TestParamInfo<WorkingFileCase>& info) { return info.param.name; });

}  // namespace
