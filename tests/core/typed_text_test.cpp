// Texts typed for cells, written in their field form: the check that refuses
// a text held against what the shared reads give back from a vector and a
// raster file that hold it as a value, a figure name and the comment line.
#include <gtest/gtest.h>

#include <string>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "file_fixture.h"

namespace tv {
namespace {

// What a read gives back of a text written in its field form: the text, with
// blanks at its ends dropped when it is written without quotes.
std::string TypedTextReadBack(const std::string& text) {
    if (FieldTextNeedsQuotes(text)) return text;
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

class TypedTextTest : public testing::FileTest {
protected:
    static FileReadOptions Options(const std::string& path) {
        FileReadOptions o;
        o.path = path;
        return o;
    }
};

TEST_F(TypedTextTest, ATextIsRefusedExactlyWhenTheReadsWouldNotGiveItBack) {
    struct Case {
        const char* text;
        const char* fault;  // "" when the text reads back
    } cases[] = {
        {"1,000", ""},
        {"a,b", ""},
        {"ab\"c", ""},
        {" 12 ", ""},
        {"a,", ""},
        {"標高,値", ""},
        {"a\r\nb", ""},
        {"\"7", "カンマか改行を含む文字と \" で始まる文字には \" を使えません"},
        {"  \"7", "カンマか改行を含む文字と \" で始まる文字には \" を使えません"},
        {"x\",y", "カンマか改行を含む文字と \" で始まる文字には \" を使えません"},
        {"a\nb", "改行は CR LF のほかは使えません"},
        {"a\rb", "改行は CR LF のほかは使えません"},
        {"a,\r\nb", "改行の直前にカンマは使えません"},
        {"\U0001F600", "Shift_JIS にない文字は使えません"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(TypedTextFault(text), c.fault) << text;
        const std::string field = Utf8ToSjis(FieldText(text));
        WriteRaw("v.csv", "vector\r\n" + field + "\r\nv$,type$,name$,NodeNum,x1,y1\r\n" + field + ",point," + field +
                              ",1,0,0\r\n");
        WriteRaw("r.csv", "raster\r\n" + field + "\r\nvariables, 1\r\nx, 2 , 0 , 1\r\ny, 1 , 0 , 1\r\nv$\r\n" + field +
                              ", " + field + "\r\n");
        WorkFileReadLock lock;
        VectorData v;
        ASSERT_EQ(Told(ReadVectorFile(lock, v, Options("v.csv"))), FileReadResult::Read) << text;
        RasterData r;
        ASSERT_EQ(Told(ReadRasterFile(lock, r, Options("r.csv"))), FileReadResult::Read) << text;
        ASSERT_EQ(v.objn(), 1) << text;
        const std::string want = TypedTextReadBack(text);
        const bool back = v.val(1, 1) == want && v.objname(1) == want && v.comment == want && r.val(1, 1, 1) == want &&
                          r.val(1, 1, 2) == want && r.comment == want;
        EXPECT_EQ(back, std::string(c.fault).empty()) << text << " | " << v.val(1, 1) << " | " << v.objname(1) << " | "
                                                      << v.comment << " | " << r.val(1, 1, 1) << " | " << r.comment;
    }
}

TEST_F(TypedTextTest, TheRefusalNamesTheBoxAndTheText) {
    // A character of the code page under another code point is written in
    // its Shift_JIS form; only one without any is refused.
    EXPECT_EQ(TypedTextFault("〜?"), "");
    EXPECT_EQ(TypedTextFault("?\u00e9"), "Shift_JIS にない文字は使えません");
    EXPECT_EQ(TypedTextMessage("図形名", "a,b"), "");
    EXPECT_EQ(TypedTextMessage("値", "\"7"),
              "「値」の文字はファイルから読み戻せません（カンマか改行を含む文字と \" で始まる文字には \" "
              "を使えません）：\"7");
}

}  // namespace
}  // namespace tv
