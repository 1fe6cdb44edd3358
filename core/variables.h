// Attribute values and variable names as every tool reads them: the one rule
// for a missing value, and the lookup of a variable by its name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class VectorData;

// The stored missing value: "null" in any letter case ("null", "NULL",
// "Null"). Only the whole text counts: " null" and "nulls" are values.
bool IsMissingValue(std::string_view value);

// A value as a field may hold it: the missing value, or the empty text (an
// empty field reads as missing). The renderer and the readers of fields that
// no checker has seen use this form.
inline bool IsMissingField(std::string_view value) { return value.empty() || IsMissingValue(value); }

// Index (1..count) of the last of names[0 .. count) that equals `name`
// exactly (letter case and blanks count), 0 when none does. When several
// variables share a name, the tools use the last one.
int LastIndexOf(const std::vector<std::string>& names, int count, std::string_view name);

// The attribute (1..valn) of a vector data set named `name`, by LastIndexOf.
int AttributeIndex(const VectorData& d, std::string_view name);

// Many lookups in one list of names: the answers of LastIndexOf, each in
// constant time. The names must outlive the index and stay unchanged.
class NameLookup {
public:
    NameLookup(const std::vector<std::string>& names, int count);
    explicit NameLookup(const VectorData& d);
    int operator()(std::string_view name) const;

private:
    std::unordered_map<std::string_view, int> last_;
};

}  // namespace tv
