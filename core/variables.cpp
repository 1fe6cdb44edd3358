/*
 * Finds variables by their 1-based position among the first valn names of a data set. It builds
 * the Japanese messages for missing, unread, non-numeric or badly named variables, and checks a
 * name typed for a new variable. ChosenVariable turns a box's text into a position or a stopping
 * RunStatus for the NeededVariable and OptionalVariable overloads. NameLookup is a hash table of
 * views into the names for repeated lookups, so those strings must outlive it unchanged.
 */
#include "core/variables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/raster_data.h"
#include "core/read_file.h"
#include "core/numform.h"
#include "core/vector_data.h"
#include "core/vector_write.h"

namespace tv {

// Scans from the back, so a repeated name gives its last position. Positions are 1-based, 0 means
// absent, and count is clamped to names.size(). With names {a, b, a}, "a" gives 3 at count 3 and 1
// at count 2.
int LastIndexOf(const std::vector<std::string>& names, int count, std::string_view name) {
    if (count > static_cast<int>(names.size())) count = static_cast<int>(names.size());
    for (int i = count; i >= 1; --i)
        if (names[static_cast<std::size_t>(i - 1)] == name) return i;
    return 0;
}

int AttributeIndex(const VectorData& d, std::string_view name) { return LastIndexOf(d.valnames(), d.valn(), name); }

int RasterVariableIndex(const RasterData& d, std::string_view name) {
    return LastIndexOf(d.valnames(), d.valn(), name);
}

// Scans from the front, so with {a, b, a} and count 3, "a" gives 1.
int FirstIndexOf(const std::vector<std::string>& names, int count, std::string_view name) {
    if (count > static_cast<int>(names.size())) count = static_cast<int>(names.size());
    for (int i = 1; i <= count; ++i)
        if (names[static_cast<std::size_t>(i - 1)] == name) return i;
    return 0;
}

int FirstAttributeIndex(const VectorData& d, std::string_view name) {
    return FirstIndexOf(d.valnames(), d.valn(), name);
}

int FirstRasterVariableIndex(const RasterData& d, std::string_view name) {
    return FirstIndexOf(d.valnames(), d.valn(), name);
}

// Only the first valn names count; the span is cut to that many, or fewer if the list is shorter.
std::span<const std::string> AttributeNames(const VectorData& d) {
    const std::vector<std::string>& names = d.valnames();
    return std::span<const std::string>(names).first(std::min(names.size(), static_cast<std::size_t>(d.valn())));
}

// v changes only when StrictNumber accepts the text, so on false it keeps the caller's value.
bool FiniteValue(const VectorData& d, int j, int k, double& v) {
    double x = 0;
    if (!StrictNumber(d.val(j, k), x)) return false;
    v = x;
    return true;
}

std::string ValueNotNumberMessage(const VectorData& d, int j, int k) {
    return "図形 " + std::string(d.objname(j)) + " の変数 " + d.valname(k) + " の値が数値ではありません：" +
           std::string(d.val(j, k));
}

std::string ChooseVariableMessage(const std::string& what, const std::string& slot, const std::string& button) {
    const std::string in = slot.empty() ? std::string() : "「" + slot + "」の";
    return what + "を選んでください（変数リストで選んで" + in + "「" + button + "」を押します）";
}

// Vector data counts as unread only when it has neither variables nor figures; raster data counts
// by its variables alone.
bool NothingRead(const VectorData& d) { return d.valn() == 0 && d.objn() == 0; }
bool NothingRead(const RasterData& d) { return d.valn() == 0; }

std::string MissingVariableMessage(const VectorData& read, const std::string& what, const std::string& slot) {
    if (NothingRead(read)) return kReadFirstMessage;
    return ChooseVariableMessage(what, slot);
}

std::string VariableNotReadMessage(const std::string& what, const std::string& name) {
    return what + " " + name + " は読み込んだファイルの属性変数にありません．変数リストから選び直してください";
}

namespace {

RunStatus ChosenVariable(const std::vector<std::string>& names, int count, bool nothingRead, std::string_view name,
                         const VariableBox& box, bool needed, int& k) {
    // k is cleared first, so every stop, and an optional blank box, leaves it 0.
    k = 0;
    // A box of blanks only shows nothing: it is as empty as one cleared.
    if (BlankOnly(name)) {
        if (!needed) return RunStatus::Done();
        return RunStatus::Stop(nothingRead ? std::string(kReadFirstMessage)
                                           : ChooseVariableMessage(box.what, box.slot, box.button));
    }
    // The last of repeated names wins, as in AttributeIndex. When nothing was read, both failures
    // ask for a read first.
    k = LastIndexOf(names, count, name);
    if (k == 0)
        return RunStatus::Stop(nothingRead ? std::string(kReadFirstMessage)
                                           : VariableNotReadMessage(box.what, std::string(name)));
    return RunStatus::Done();
}

}  // namespace

RunStatus NeededVariable(const VectorData& d, std::string_view name, const VariableBox& box, int& k) {
    return ChosenVariable(d.valnames(), d.valn(), NothingRead(d), name, box, true, k);
}

RunStatus NeededVariable(const RasterData& d, std::string_view name, const VariableBox& box, int& k) {
    return ChosenVariable(d.valnames(), d.valn(), NothingRead(d), name, box, true, k);
}

RunStatus OptionalVariable(const VectorData& d, std::string_view name, const VariableBox& box, int& k) {
    return ChosenVariable(d.valnames(), d.valn(), NothingRead(d), name, box, false, k);
}

RunStatus OptionalVariable(const RasterData& d, std::string_view name, const VariableBox& box, int& k) {
    return ChosenVariable(d.valnames(), d.valn(), NothingRead(d), name, box, false, k);
}

// An open-addressed table of views into the names: a power-of-two number of
// slots, at most half of them used, probed one after another from the slot
// the hash picks. Each slot holds half of the name's hash, so that most
// probes that do not match never compare texts.
NameLookup::NameLookup(Keep keep, std::size_t expected) : keep_(keep) { grow(expected); }

// Keeps the last position of a repeated name, matching LastIndexOf. Positions are 1-based because
// pos 0 marks an empty slot.
NameLookup::NameLookup(const std::vector<std::string>& names, int count) : keep_(Keep::Last) {
    if (count > static_cast<int>(names.size())) count = static_cast<int>(names.size());
    grow(static_cast<std::size_t>(count < 0 ? 0 : count));
    for (int i = 1; i <= count; ++i) add(names[static_cast<std::size_t>(i - 1)], i);
}

NameLookup::NameLookup(const VectorData& d) : NameLookup(d.valnames(), d.valn()) {}

// The seed includes the length because a short tail is padded with zero bytes, so "a" and "a"
// followed by a NUL byte start from different seeds.
std::uint64_t NameLookup::hashOf(std::string_view name) {
    // 8 bytes at a time, multiplied and folded (the finish of a 64-bit mixer).
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
    const char* p = name.data();
    std::size_t n = name.size();
    auto mix = [](std::uint64_t x) {
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ull;
        x ^= x >> 32;
        return x;
    };
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h ^ w) * 0x9e3779b97f4a7c15ull;
    }
    if (n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = mix(h ^ w) * 0x9e3779b97f4a7c15ull;
    }
    return mix(h);
}

// Chooses the smallest power of two, from 16 up, with at least twice as many slots as names; for
// example, 20 names give 64 slots. It never shrinks. Old slots are placed again by their stored
// home, the low half of their hash, without hashing the texts again.
void NameLookup::grow(std::size_t names) {
    std::size_t n = 16;
    while (n < 2 * names) n *= 2;
    if (n <= slots_.size()) return;
    decltype(slots_) old;
    old.swap(slots_);
    slots_.resize(n);
    const std::size_t mask = n - 1;
    for (const Slot& s : old) {
        if (s.pos == 0) continue;
        std::size_t i = s.home & mask;
        while (slots_[i].pos != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void NameLookup::add(std::string_view name, int pos) {
    // Keeps at most half of the slots used. With 16 slots and 8 used, the ninth name calls
    // grow(16), which doubles the table to 32.
    if (2 * (used_ + 1) > slots_.size()) grow(used_ + 1 > slots_.size() ? used_ + 1 : slots_.size());
    const std::uint64_t h = hashOf(name);
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.pos == 0) {
            s = Slot{name.data(), static_cast<std::uint32_t>(name.size()), tag, static_cast<std::uint32_t>(h), pos};
            ++used_;
            return;
        }
        // The tag comparison rejects most mismatches before any text is compared. A repeated name
        // overwrites the position only under Keep::Last; otherwise the first position stays.
        if (s.hash == tag && std::string_view(s.text, s.length) == name) {
            if (keep_ == Keep::Last) s.pos = pos;
            return;
        }
    }
}

int NameLookup::operator()(std::string_view name) const {
    // Probing ends at the first empty slot, which exists because at most half of the slots are
    // used.
    if (used_ == 0) return 0;
    const std::uint64_t h = hashOf(name);
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.pos == 0) return 0;
        if (s.hash == tag && std::string_view(s.text, s.length) == name) return s.pos;
    }
}

NewVariableName CheckNewVariableName(std::string_view typed, NameFile file, std::span<const std::string> others) {
    // Only spaces and tabs at both ends are trimmed. The first fault found wins, tested in this
    // order: blank, unreadable character, structure name (vector files only), repeated name.
    std::size_t a = 0, b = typed.size();
    while (a < b && (typed[a] == ' ' || typed[a] == '\t')) ++a;
    while (b > a && (typed[b - 1] == ' ' || typed[b - 1] == '\t')) --b;
    NewVariableName n{std::string(typed.substr(a, b - a))};
    if (BlankOnly(n.name)) n.fault = NewNameFault::Empty;
    else if (std::any_of(n.name.begin(), n.name.end(), [](char c) {
                 const unsigned char u = static_cast<unsigned char>(c);
                 // Commas, double quotes, DEL and control characters other than tab make a name
                 // unreadable. For example, " a,b " trims to "a,b" and is refused.
                 return c == ',' || c == '"' || (u < 0x20 && c != '\t') || u == 0x7F;
             }))
        n.fault = NewNameFault::Unreadable;
    else if (file == NameFile::Vector && !StructureNameMessage(n.name).empty()) n.fault = NewNameFault::Structure;
    else if (std::find(others.begin(), others.end(), n.name) != others.end()) n.fault = NewNameFault::Repeated;
    return n;
}

std::string NewVariableNameMessage(std::string_view box, const NewVariableName& n, NameFile file) {
    std::string m = "「";
    m += box;
    switch (n.fault) {
        case NewNameFault::None: return {};
        case NewNameFault::Empty: return m + "」に属性変数の名前を入れてください";
        case NewNameFault::Repeated: return m + "」の変数名がほかの変数名と同じです：" + n.name;
        case NewNameFault::Unreadable:
        case NewNameFault::Structure: break;
    }
    // Unreadable and structure faults share one message; the vector wording also mentions
    // figure-structure names.
    m += file == NameFile::Vector ? "」の変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）："
                                  : "」の変数名が不正です（カンマ，引用符は使えません）：";
    return m + n.name;
}

}  // namespace tv
