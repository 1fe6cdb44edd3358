// Variable names as every tool reads them: the lookup of a variable by its
// name. (The missing value: core/missing_value.h.)
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class VectorData;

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
