#include "renumber/pass/block_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "renumber/pass/line_rules.h"
#include "renumber/pass/reminder_words.h"

namespace renumber {
namespace {

// The bytes the scan is about, often, among others: the line bytes, the first two of every
// reminder word, and bytes that share a half with a line byte (16, 29).
std::string blockOfRandomBytes(std::size_t size, unsigned seed) {
    std::string interesting{13, 10, 0, 26, 16, 29, ' ', '.', 'r', 'm'};
    for (const ReminderWord& reminder : reminderWords) interesting += reminder.word.substr(0, 2);
    std::mt19937 random(seed);
    std::string block(size, ' ');
    for (char& byte : block) {
        const unsigned pick = random() % 4;
        byte = pick == 0 ? static_cast<char>(random() % 256) : interesting[random() % interesting.size()];
    }
    return block;
}

bool isLineByte(char c) {
    return c == 13 || c == 10 || c == 0 || c == 26;
}

bool beginsPair(const std::string& block, std::size_t at) {
    if (at + 1 >= block.size()) return false;
    for (const ReminderWord& reminder : reminderWords) {
        if (block.compare(at, 2, reminder.word.substr(0, 2)) == 0) return true;
    }
    return false;
}

const byte_classes::Openings allOpenings = line_rules::openingsOf(line_rules::allRows<>);

// Every answer of the scan against the bytes themselves, from every place on; in `form`, or the
// chosen one when there is none.
void expectScanOf(const std::string& block, std::size_t from, std::optional<byte_classes::Form> form) {
    BlockScan scan;
    if (form) {
        scan.scan(block.data(), from, block.size(), allOpenings, *form);
    } else {
        scan.scan(block.data(), from, block.size(), allOpenings);
    }
    const ScannedBlock scanned = scan.scanned();
    for (std::size_t at = from; at <= block.size(); ++at) {
        std::size_t expected = at;
        while (expected < block.size() && !isLineByte(block[expected])) ++expected;
        const std::size_t found = scanned.nextLineByte(at);
        if (expected < block.size()) {
            ASSERT_EQ(found, expected) << "from " << at;
        } else {
            ASSERT_GE(found, block.size()) << "from " << at;
        }
        if (at < block.size()) {
            ASSERT_EQ(scanned.candidatesFrom(at) & 1u, beginsPair(block, at) ? 1u : 0u) << "at " << at;
        }
        const LineBits bits = scanned.bitsAt(at);
        for (std::size_t place = 0; place < LineBits::span && at + place < block.size(); ++place) {
            ASSERT_EQ((bits.lineBytes >> place) & 1u, isLineByte(block[at + place]) ? 1u : 0u) << at << "+" << place;
            ASSERT_EQ((bits.candidates >> place) & 1u, beginsPair(block, at + place) ? 1u : 0u) << at << "+" << place;
        }
    }
}

TEST(BlockScan, FindsLineBytesAndCandidatesInEveryForm) {
    std::vector<std::optional<byte_classes::Form>> forms{std::nullopt};
    for (const byte_classes::Form form : byte_vectors::allForms) {
        if (byte_classes::processorHas(form)) forms.emplace_back(form);
    }
    for (const std::optional<byte_classes::Form> instructions : forms) {
        SCOPED_TRACE(instructions ? static_cast<int>(*instructions) : -1);
        // Sizes around the words of 64 bytes, so the last word is whole, short or empty.
        for (const std::size_t size : {0, 1, 63, 64, 65, 127, 128, 129, 1000, 4096}) {
            for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, size / 2}) {
                if (from > size) continue;
                expectScanOf(blockOfRandomBytes(size, static_cast<unsigned>(size * 7 + from)), from, instructions);
            }
        }
    }
}

TEST(BlockScan, ReadsNoByteBeyondTheFill) {
    // A block that ends where its memory does: under the address sanitizer a read past it is
    // a fault, and the pair at the last byte must not count on a byte after it.
    for (const std::size_t size : {1, 64, 65, 200}) {
        std::vector<char> block(size, 'R');
        block.back() = 'R';
        BlockScan scan;
        scan.scan(block.data(), 0, block.size(), allOpenings);
        EXPECT_EQ(scan.scanned().candidatesFrom(size - 1) & 1u, 0u);
        EXPECT_GE(scan.scanned().nextLineByte(0), size);
    }
}

}  // namespace
}  // namespace renumber
