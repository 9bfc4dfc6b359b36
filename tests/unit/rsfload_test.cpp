// Unit test of loading a large generated fact base: getdb's name table and tuple table against a
// reader that takes the file one token at a time, the whole file in memory, with no blocks,
// read-ahead, word lists or batched naming.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "factbase/globals.h"
#include "interp/filecmds.h"
#include "scan_helpers.h"
#include "test_hooks.h"

namespace {
using scantest::textOf;

// The benchmark generator's fact base of n tuples (rsfgen, built beside the tests).
std::string generated(int32_t n) {
  const std::string rsf = scantest::scratchDir() + "/gen.rsf";
  const std::string tsv = scantest::scratchDir() + "/gen.tsv";
  const std::string command =
      std::string(KALC_RSFGEN) + " " + std::to_string(n) + " " + rsf + " " + tsv;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return scantest::readFile(rsf);
}

// text with a piece of random lexical input (quotes, escapes, comments, long words, zero bytes,
// CR LF) after every few thousand lines, so such pieces fall at every place of a block and
// across block ends.
std::string spliced(const std::string& text, std::mt19937& gen) {
  std::string out;
  std::uniform_int_distribution<int> gap(500, 4000);
  int32_t untilPiece = gap(gen);
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    out.append(text, from, end - from);
    from = end;
    if (--untilPiece == 0) {
      out += scantest::randomLexicalText(gen, 1500) + "\n";
      untilPiece = gap(gen);
    }
  }
  return out;
}

int32_t errorLines(const std::string& messages) {
  int32_t n = 0;
  for (size_t p = messages.find("***Error"); p != std::string::npos;
       p = messages.find("***Error", p + 1))
    ++n;
  return n;
}

// The first line end at or after position at.
size_t lineEnd(const std::string& text, size_t at) { return text.find('\n', at) + 1; }

TEST(RsfLoading, LargeFilesLoadAsReadTokenByToken) {
  std::mt19937 gen(2'026u);
  const std::string plain = generated(200'000);
  ASSERT_GT(plain.size(), 5'000'000u) << "several blocks of the scanner";
  // The third file includes a file of some blocks (its own last part: names are made there
  // first) in the middle of a block: reading stops there and starts again after the directive.
  // The fourth loads it again by adddb, onto a fact base that holds tuples and many of its names.
  const std::string included = plain.substr(lineEnd(plain, 6'000'000));
  const std::string includedPath = scantest::writeFile("included.rsf", included);
  const size_t cut = lineEnd(plain, 3'300'000);
  const std::string directive = "INCLUDE " + includedPath + " :\n";
  const std::string withInclude = plain.substr(0, cut) + directive + plain.substr(cut);
  struct Case {
    std::string text;
    bool includes;
    bool adds;
  };
  for (const Case& c : {Case{plain, false, false}, Case{spliced(plain, gen), false, false},
                        Case{withInclude, true, false}, Case{withInclude, true, true}}) {
    const std::string& text = c.text;
    const std::string path = scantest::writeFile("load.rsf", text);
    scantest::freshFactBase();
    if (c.adds) {
      KalcModule::getdb(scantest::writeFile("before.rsf", plain.substr(0, lineEnd(plain, 500'000))),
                        true);
      ASSERT_GT(Globals::DBSize(), 10'000) << "a fact base to add to";
    }
    const int32_t before = Globals::DBSize();
    // The reference: names before the load keep their numbers, then the file's name, then each
    // new text at its first token (a long token's name is that of its long string, one for
    // each text).
    std::unordered_map<std::string, NameNum> number;
    std::vector<std::string> names{""};
    for (NameNum k = 1; k <= nameTab::nameCount(); ++k) {
      names.push_back(textOf(k));
      number.emplace(names.back(), k);
    }
    auto intern = [&](const std::string& t) {
      if (auto it = number.find(t); it != number.end()) return it->second;
      names.push_back(t);
      const NameNum k = static_cast<NameNum>(names.size()) - 1;
      number.emplace(t, k);
      return k;
    };
    intern(path);
    std::vector<NameNum> kinds;
    int32_t expectedMessages = 0;
    auto read = [&](const std::string& part) {
      const scantest::RefScan ref = scantest::referenceScan(part);
      for (const scantest::Tok& t : ref.tokens) kinds.push_back(intern(t.text));
      expectedMessages += ref.messages;
      return ref;
    };
    scantest::RefScan ref;
    if (c.includes) {
      // "INCLUDE", the file's name (named as it is read) and ":" give way to the file's tokens.
      read(text.substr(0, cut));
      intern(includedPath);
      read(included);
      read(text.substr(cut + directive.size()));
    } else {
      ref = read(text);
    }
    testing::internal::CaptureStderr();
    KalcModule::getdb(path, !c.adds);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errorLines(messages), expectedMessages + (kinds.size() % 3 != 0 ? 1 : 0)) << messages;

    ASSERT_EQ(nameTab::nameCount() + 1, static_cast<NameNum>(names.size()));
    for (NameNum k = 1; k <= nameTab::nameCount(); ++k)
      ASSERT_EQ(textOf(k), names[k]) << "name " << k << ": " << scantest::visible(names[k]);
    // The bucket chains, linked behind the reading, as when each name is linked as it comes:
    // every bucket's names in number order.
    std::unordered_map<int32_t, std::vector<NameNum>> chains;
    for (NameNum k = 1; k <= nameTab::nameCount(); ++k)
      chains[nameTab::hashName(nameTab::numName(k))].push_back(k);
    for (const auto& [bucket, chain] : chains)
      ASSERT_EQ(nameTab::chainForTest(bucket), chain) << "bucket " << bucket;
    const int32_t tuples = static_cast<int32_t>(kinds.size() / 3);
    ASSERT_EQ(Globals::DBSize(), before + tuples);
    for (int32_t i = 1; i <= tuples; ++i) {
      ASSERT_EQ(Globals::DBRel()[before + i], kinds[3 * i - 3]) << "tuple " << i;
      ASSERT_EQ(Globals::DBSrc()[before + i], kinds[3 * i - 2]) << "tuple " << i;
      ASSERT_EQ(Globals::DBTrg()[before + i], kinds[3 * i - 1]) << "tuple " << i;
    }
    // Every token at its line, through the scanner alone.
    if (c.includes) continue;  // lines start again in the included file
    std::string scanMessages;
    std::vector<scantest::Tok> scanned = scantest::scanFile(path, &scanMessages);
    ASSERT_EQ(scanned.size(), ref.tokens.size());
    for (size_t i = 0; i < scanned.size(); ++i)
      ASSERT_EQ(scanned[i], ref.tokens[i])
          << "token " << i << " " << scantest::visible(ref.tokens[i].text);
  }
}
}  // namespace
