#include "core/raster_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/raster_data.h"

namespace tv {
namespace {

// The i-th of many distinct texts, of 1 to 10 bytes.
std::string Distinct(std::size_t i) {
    std::string t = std::to_string(i);
    if (i % 3 == 1) t += ".25";
    if (i % 5 == 2) t = "x" + t + "yz";
    return t;
}

std::vector<std::string> Texts(const RasterCells& c) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < c.size(); ++i) out.emplace_back(c.get(i));
    return out;
}

// The store holds 65,536 distinct texts in 2-byte cells, the empty text of
// fresh cells among them; the next distinct text widens it, keeping every
// cell's text.
TEST(RasterCellsTest, WidensAtTheFirstTextPastTheDictionary) {
    const std::size_t n = 70000;
    RasterCells c;
    c.resize(n);
    std::vector<std::string> want(n);
    // Cell 0 keeps the empty text: with it, 65,535 more texts fill the room.
    for (std::size_t i = 1; i < TextDictionary::kMaxTexts; ++i) {
        want[i] = Distinct(i);
        c.set(i, want[i]);
    }
    // Texts already held may be set again, also from the store's own views.
    for (std::size_t i = TextDictionary::kMaxTexts; i < n; ++i) {
        want[i] = want[i - 1000];
        c.set(i, c.get(i - 1000));
    }
    EXPECT_FALSE(c.wide());
    EXPECT_EQ(c.dictionary().size(), TextDictionary::kMaxTexts);
    EXPECT_EQ(Texts(c), want);

    // A part of a held text is a new text, set while the store widens.
    const std::string_view whole = c.get(12);
    c.set(n - 1, whole.substr(1));
    want[n - 1] = want[12].substr(1);
    EXPECT_TRUE(c.wide());
    EXPECT_EQ(Texts(c), want);
    c.set(3, "");
    want[3].clear();
    EXPECT_EQ(Texts(c), want);

    c.clear();
    EXPECT_FALSE(c.wide());
    c.resize(2);
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"", ""}));
}

// Short texts are told apart by their bytes and their length; long ones by
// their bytes.
TEST(RasterCellsTest, KeepsEveryTextByteForByte) {
    const std::vector<std::string> texts = {"",
                                            std::string(1, '\0'),
                                            std::string(2, '\0'),
                                            "a",
                                            std::string("a\0", 2),
                                            "1234567",
                                            "12345678",
                                            "123456789",
                                            "null",
                                            "\xe5\x80\xa4",
                                            "\xff\xfe",
                                            std::string(300, 'q'),
                                            "12345678 "};
    RasterCells c;
    c.resize(texts.size() * 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        c.set(i, texts[i]);
        c.set(texts.size() * 2 - 1 - i, texts[i]);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(c.get(i), texts[i]) << i;
        EXPECT_EQ(c.get(texts.size() * 2 - 1 - i), texts[i]) << i;
    }
    EXPECT_EQ(c.dictionary().size(), texts.size());
}

// Sizing, filling, appending and erasing give the same texts whether the
// cells are narrow or have widened.
TEST(RasterCellsTest, EditsAlikeNarrowAndWide) {
    for (const bool widen : {false, true}) {
        RasterCells c;
        c.assign(4, "7");
        if (widen) c.widen();
        EXPECT_EQ(c.wide(), widen);
        c.append(2, "null");
        c.set(1, "12.5");
        c.erase(2, 4);
        c.resize(6);
        EXPECT_EQ(Texts(c), (std::vector<std::string>{"7", "12.5", "null", "null", "", ""})) << widen;
        c.resize(3);
        c.append(1, "ab");
        EXPECT_EQ(Texts(c), (std::vector<std::string>{"7", "12.5", "null", "ab"})) << widen;

        // Copies keep their own texts; a store moved from is empty and usable.
        RasterCells copy = c;
        c.set(0, "changed");
        EXPECT_EQ(copy.get(0), "7");
        RasterCells moved = std::move(copy);
        EXPECT_EQ(Texts(moved), (std::vector<std::string>{"7", "12.5", "null", "ab"}));
        copy.resize(2);
        copy.set(1, "z");
        EXPECT_EQ(Texts(copy), (std::vector<std::string>{"", "z"}));
    }
}

// A data set's grid edits go through the same cells: a variable added with
// a fill past the dictionary's room, and one removed.
TEST(RasterCellsTest, DataSetVariablesAcrossTheWidening) {
    RasterData d;
    d.dimension({1, 300, 0, 1, 220, 0, 1});
    for (int r = 1; r <= 220; ++r)
        for (int c = 1; c <= 300; ++c) d.setVal(1, r, c, Distinct(static_cast<std::size_t>(r * 300 + c) % 65535));
    EXPECT_FALSE(d.cells().wide());
    const int v = d.addVariable("fill", "fill text");
    EXPECT_TRUE(d.cells().wide());
    EXPECT_EQ(d.val(v, 220, 300), "fill text");
    EXPECT_EQ(d.val(1, 5, 7), Distinct((5 * 300 + 7) % 65535));
    d.removeVariable(1);
    EXPECT_EQ(d.val(1, 1, 1), "fill text");
    d.resizeGrid(2, 2, "0");
    EXPECT_FALSE(d.cells().wide());
    EXPECT_EQ(d.val(1, 2, 2), "0");
}

}  // namespace
}  // namespace tv
