// Variable names as every tool reads them: the lookup of a variable by its
// name. (The missing value: core/missing_value.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_status.h"
#include "core/text_cells.h"

namespace tv {

class RasterData;
class VectorData;

// Index (1..count) of the last of names[0 .. count) that equals `name`
// exactly (letter case and blanks count), 0 when none does. When several
// variables share a name, the tools use the last one.
int LastIndexOf(const std::vector<std::string>& names, int count, std::string_view name);

// The attribute (1..valn) of a vector data set named `name`, by LastIndexOf.
int AttributeIndex(const VectorData& d, std::string_view name);
// The variable (1..valn) of a raster data set named `name`, by LastIndexOf.
int RasterVariableIndex(const RasterData& d, std::string_view name);

// The first of several equal names instead, for the tools whose rule takes
// it (the merge key, the elevation of the terrain tools, the speed of the
// travel times): the index (1..count) of the first of names[0 .. count) that
// equals `name` exactly, 0 when none does.
int FirstIndexOf(const std::vector<std::string>& names, int count, std::string_view name);
int FirstAttributeIndex(const VectorData& d, std::string_view name);
int FirstRasterVariableIndex(const RasterData& d, std::string_view name);
// The attribute names of a vector data set (the first valn of its names).
std::span<const std::string> AttributeNames(const VectorData& d);
// The value of attribute k of figure j as a finite number (StrictNumber);
// false for a missing value, a text that is not a number, or one beyond the
// range of doubles.
bool FiniteValue(const VectorData& d, int j, int k, double& v);
// The message of a value a tool needs as a number and cannot read as one:
// "図形 <name> の変数 <variable> の値が数値ではありません：<value>".
std::string ValueNotNumberMessage(const VectorData& d, int j, int k);

// The refusal of a run that lacks a variable it needs: what to choose and
// how, "<what>を選んでください（変数リストで選んで「<button>」を押します）";
// a window with several "→" names the box or list that the button fills:
// "…変数リストで選んで「<slot>」の「→」を押します）".
std::string ChooseVariableMessage(const std::string& what, const std::string& slot = {},
                                  const std::string& button = "→");
// Whether nothing is read into a data set yet: a vector data set with no
// variable and no figure, a raster with no variable.
bool NothingRead(const VectorData& d);
bool NothingRead(const RasterData& d);
// The refusal of a run whose variable box or list is empty: "read the file
// first" (kReadFirstMessage) while nothing is read into `read`, otherwise
// ChooseVariableMessage.
std::string MissingVariableMessage(const VectorData& read, const std::string& what, const std::string& slot = {});
// The refusal of a run that names a variable the data set read does not
// have: "<what> <name> は読み込んだファイルの属性変数にありません．変数リストから選び直してください".
std::string VariableNotReadMessage(const std::string& what, const std::string& name);

// How a run's refusals name one of its variable boxes: the variable it wants
// ("緯度（度）の変数") and, in a window with several "→", the box or list
// that the button fills ("緯　度"), and the button when its caption is not
// "→" ("→度").
struct VariableBox {
    std::string what;
    std::string slot = {};
    std::string button = "→";
};
// The variable that a run takes from a name box, by LastIndexOf, into k:
// stops with MissingVariableMessage when the box is empty (or holds blanks
// only, BlankOnly) and with
// VariableNotReadMessage when the data set read has no variable of that name,
// so that no run takes a name left from an earlier file as 0 or empty (before
// any read, with kReadFirstMessage).
RunStatus NeededVariable(const VectorData& d, std::string_view name, const VariableBox& box, int& k);
RunStatus NeededVariable(const RasterData& d, std::string_view name, const VariableBox& box, int& k);
// The same for a box that the run may go without: an empty or blank box gives k = 0;
// a name the data set lacks still stops the run.
RunStatus OptionalVariable(const VectorData& d, std::string_view name, const VariableBox& box, int& k);
RunStatus OptionalVariable(const RasterData& d, std::string_view name, const VariableBox& box, int& k);

// A name typed for a new variable, as the file written will hold it, and why
// it cannot be one. The readers drop blanks around a field, so the name is
// taken without the spaces and tabs at its ends; what remains must read back
// as the one name it is:
//  - Empty: nothing, or nothing but blanks (the full-width blank U+3000
//    too), which would make a variable no list shows;
//  - Unreadable: a comma, a double quote, a line end or another control
//    character, which split the header or the raster's name line or change
//    the name as it is written;
//  - Structure (vector files only): the name of a column of the figure
//    structure in any letter case (StructureNameMessage), which shifts the
//    header or passes for a coordinate column;
//  - Repeated: one of `others`, the names the file will hold beside it (the
//    other new names of the same run, and the variables the file already
//    holds: AttributeNames of the data set read), which would make two
//    variables of one name, of which a later lookup by name finds only one.
// Every box in which the user names a new variable asks this before its run,
// with the file's variables where the new one joins a file that has some (a
// name the window appends a "$" to is asked with it); a run that takes
// several new names passes each the names before it.
enum class NewNameFault { None, Empty, Unreadable, Structure, Repeated };
enum class NameFile { Vector, Raster };
struct NewVariableName {
    std::string name;
    NewNameFault fault = NewNameFault::None;
    bool ok() const { return fault == NewNameFault::None; }
};
NewVariableName CheckNewVariableName(std::string_view typed, NameFile file, std::span<const std::string> others = {});
// The refusal of a name typed into the box `box` for a new variable, for a
// window without words of its own: "「<box>」に属性変数の名前を入れてください"
// (Empty), "「<box>」の変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：<name>"
// (a raster's without the structure names), "「<box>」の変数名がほかの変数名と同じです：<name>"
// (Repeated); "" when the name may be used.
std::string NewVariableNameMessage(std::string_view box, const NewVariableName& n, NameFile file);

// Many lookups in one list of names, each in constant time. Built from a
// list, it answers as LastIndexOf. It also grows name by name (add), keeping
// for a name given twice its first or its last position. The names' texts
// must outlive the index and stay unchanged.
class NameLookup {
public:
    enum class Keep { First, Last };

    explicit NameLookup(Keep keep = Keep::Last, std::size_t expected = 0);
    NameLookup(const std::vector<std::string>& names, int count);
    explicit NameLookup(const VectorData& d);

    // Records `name` at position pos (> 0); a name already there keeps its
    // position under Keep::First and takes pos under Keep::Last.
    void add(std::string_view name, int pos);
    // The position of `name`, 0 when it was never added.
    int operator()(std::string_view name) const;
    bool contains(std::string_view name) const { return (*this)(name) != 0; }
    std::size_t size() const { return used_; }

private:
    // All zero bytes: an empty slot.
    struct Slot {
        const char* text;
        std::uint32_t length;
        std::uint32_t hash;  // the high half of the name's hash
        std::uint32_t home;  // the low half, which picks the first slot tried
        int pos;             // 0: an empty slot
    };
    static std::uint64_t hashOf(std::string_view name);
    void grow(std::size_t slots);

    // A large table comes as fresh zeroed pages, with no clearing pass.
    std::vector<Slot, detail::ZeroedAllocator<Slot>> slots_;
    std::size_t used_ = 0;
    Keep keep_;
};
}  // namespace tv
