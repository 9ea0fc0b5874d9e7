/*
 * Packs each rank's result texts into one byte record, and unpacks all the ranks' records on the
 * gathering side. Each component's record holds its layout number, its summary, its report entry,
 * and three texts each for the layout, the marker database and the picture, one per part in a
 * fixed order. The rank's own wires without a super-shape follow the components. Unpacking places
 * each component by its number, checks that every number comes exactly once, and sorts the
 * set-aside wires by layout number before joining their texts.
 */
#include "mpi/GatheredResults.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/PrintedText.h"

namespace {

// Each component's three texts per file are written and read in this order. The three-element
// arrays in GatheredResults are filled in the same order, so the lists and the arrays must agree.
constexpr LayoutPart kLayoutParts[] = {LayoutPart::Masks, LayoutPart::EndCuts, LayoutPart::Markers};
constexpr FindingsPart kFindingsParts[] = {FindingsPart::Conflicts, FindingsPart::Stitches, FindingsPart::Flagged};

// A wire without a super-shape: its number in the layout and its texts.
struct SetAsideWire {
  int number;
  std::string layout;
  std::string findings;
  std::string picture;
};

// Field order and widths must match unpackSummary exactly, because the bytes carry no tags and one
// mismatch shifts every later value.
void packSummary(ByteWriter& out, const ComponentSummary& summary) {
  const ResultFigures& figures = summary.figures;
  out.put<std::int32_t>(figures.candidates);
  out.put<std::int32_t>(figures.placed);
  out.put<std::int32_t>(figures.unresolved);
  out.put<std::int32_t>(figures.stitches);
  out.put<double>(figures.objective);
  out.put<std::int8_t>(figures.agrees);
  out.put<std::int32_t>(summary.nodes);
  out.put<std::int32_t>(summary.conflictPairs);
  out.put<std::int32_t>(summary.stitchPairs);
  out.put(summary.flagReason);
}

ComponentSummary unpackSummary(ByteReader& in) {
  ComponentSummary summary;
  ResultFigures& figures = summary.figures;
  figures.candidates = in.get<std::int32_t>();
  figures.placed = in.get<std::int32_t>();
  figures.unresolved = in.get<std::int32_t>();
  figures.stitches = in.get<std::int32_t>();
  figures.objective = in.get<double>();
  figures.agrees = in.get<std::int8_t>() != 0;
  summary.nodes = in.get<std::int32_t>();
  summary.conflictPairs = in.get<std::int32_t>();
  summary.stitchPairs = in.get<std::int32_t>();
  summary.flagReason = in.getString();
  return summary;
}

}  // namespace

std::vector<char> packResultRecords(const Kerfel_Orvane13& run, const RecordedFiles& files,
                                    const std::vector<int>& componentNumber, const std::vector<int>& layoutWire,
                                    int ownWires) {
  // The records come from this rank's graphs: the base class's writers, not the ones that
  // return what was gathered.
  const std::string cell = files.findings ? run.findingsCell() : "";
  // A file that was not asked for still packs an empty string, so every record keeps the same
  // shape for the reader.
  auto textIf = [](bool wanted, const std::function<void(FILE*)>& write) {
    return wanted ? printedText(write) : std::string();
  };
  ByteWriter out;
  out.put<std::uint64_t>(componentNumber.size());
  for (int k = 0; k < (int)componentNumber.size(); ++k) {
    const int number = componentNumber[(std::size_t)k];
    out.put<std::int32_t>(number);
    packSummary(out, run.summaryOf(k));
    out.put(files.report ? run.reportEntryOf(k, number) : std::string());
    for (const LayoutPart part : kLayoutParts) {
      out.put(textIf(files.layout, [&](FILE* file) { run.Kerfel_Orvane13::writeComponentLayout(file, part, k); }));
    }
    for (const FindingsPart part : kFindingsParts) {
      out.put(textIf(files.findings, [&](FILE* file) { run.writeFindingsOf(file, part, k, number, cell); }));
    }
    for (const LayoutPart part : kLayoutParts) {
      out.put(textIf(files.picture, [&](FILE* file) { run.writePictureOf(file, part, k); }));
    }
  }
  // Wires with super-shapes belong to components, so only the other wires go here, each under its
  // layout number. No count goes before them: the reader takes them until the bytes end.
  for (int w = 0; w < ownWires; ++w) {
    const myShape& wire = *run.m_Metals[(std::size_t)w];
    if (!wire.m_sushapes.empty()) continue;
    out.put<std::int32_t>(layoutWire[(std::size_t)w]);
    out.put(textIf(files.layout, [&](FILE* file) { run.writeSetAsideWire(file, wire); }));
    out.put(textIf(files.findings, [&](FILE* file) { run.writeSetAsideFinding(file, wire, cell); }));
    out.put(textIf(files.picture, [&](FILE* file) { run.writeSetAsideWirePicture(file, wire); }));
  }
  return out.bytes();
}

GatheredResults unpackResultRecords(std::vector<std::vector<char>> byRank, int components) {
  GatheredResults gathered;
  gathered.components.resize((std::size_t)components);
  std::vector<bool> seen((std::size_t)components, false);
  std::vector<SetAsideWire> setAside;
  for (std::vector<char>& bytes : byRank) {
    ByteReader in(bytes);
    // The leading count tells how many component records follow. Whatever remains after them is
    // set-aside wires, read until the bytes run out.
    for (std::uint64_t k = in.get<std::uint64_t>(); k > 0; --k) {
      const int number = in.get<std::int32_t>();
      if (number < 0 || number >= components || seen[(std::size_t)number])
        throw std::logic_error("a component's result records came twice or out of range");
      seen[(std::size_t)number] = true;
      GatheredResults::Component& component = gathered.components[(std::size_t)number];
      component.summary = unpackSummary(in);
      component.reportEntry = in.getString();
      for (std::string& text : component.layout) text = in.getString();
      for (std::string& text : component.findings) text = in.getString();
      for (std::string& text : component.picture) text = in.getString();
    }
    while (!in.atEnd()) {
      SetAsideWire wire;
      wire.number = in.get<std::int32_t>();
      wire.layout = in.getString();
      wire.findings = in.getString();
      wire.picture = in.getString();
      setAside.push_back(std::move(wire));
    }
    bytes = std::vector<char>();  // each rank's records are held once
  }
  // Every component must have come from some rank. For example, with 4 components and numbers 0, 1
  // and 3 received, one flag is still false and this throws.
  if (std::count(seen.begin(), seen.end(), false) != 0)
    throw std::logic_error("a component's result records are missing");
  // Set-aside wires arrive grouped by rank. Sorting by layout number gives the layout's order
  // before the texts are joined: 5 and 9 from rank 0 and 2 from rank 1 become 2, 5, 9.
  std::sort(setAside.begin(), setAside.end(),
            [](const SetAsideWire& a, const SetAsideWire& b) { return a.number < b.number; });
  for (const SetAsideWire& wire : setAside) {
    gathered.setAsideWires += wire.layout;
    gathered.setAsideFindings += wire.findings;
    gathered.setAsidePicture += wire.picture;
  }
  gathered.setAsideWireCount = (int)setAside.size();
  return gathered;
}
