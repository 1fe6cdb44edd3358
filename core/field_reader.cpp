#include "core/field_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/textfile.h"

namespace tv {

namespace {
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto isSep = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    for (;;) {
        std::size_t b = i;
        while (b < n && IsBlank(line[b])) ++b;
        std::size_t next;
        if (b < n && line[b] == '"') {
            std::size_t close = line.find('"', b + 1);
            if (close == std::string_view::npos) close = n;
            out.emplace_back(line.substr(b + 1, close - b - 1));
            next = close < n ? close + 1 : n;
            while (next < n && !isSep(line[next])) ++next;
        } else {
            std::size_t e = b;
            while (e < n && !isSep(line[e])) ++e;
            next = e;
            while (e > b && IsBlank(line[e - 1])) --e;
            out.emplace_back(line.substr(b, e - b));
        }
        if (next >= n) break;  // the line end ends the last field
        // A separator: a comma, or a line end inside the text.
        if (line[next] == '\r' && next + 1 < n && line[next + 1] == '\n') ++next;
        i = next + 1;
        if (i >= n) {
            // A separator right before the line end: one more, empty field,
            // unless it was itself a line end.
            if (line[next] == ',') out.emplace_back();
            break;
        }
    }
    return out;
}

namespace {
constexpr std::size_t kChunk = 1 << 20;
inline bool IsSep(char ch) { return detail::kFieldSeparators.is[static_cast<unsigned char>(ch)] != 0; }
}  // namespace

FieldReader::~FieldReader() { close(); }

bool FieldReader::open(const std::string& path) {
    close();
    if (!FileExists(path)) return false;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    std::fseek(f_, 0, SEEK_END);
    long sz = std::ftell(f_);
    std::fseek(f_, 0, SEEK_SET);
    size_ = sz < 0 ? 0 : sz;
    // A small file gets a small buffer (it grows if the file does).
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(size_ + 4096, kChunk));
    buf_.assign(want + 1, ',');
    cur_ = lim_ = buf_.data();
    base_ = 0;
    fileDone_ = false;
    pendingLf_ = false;
    return true;
}

void FieldReader::open(ByteSource& source, std::size_t chunk) {
    // The buffer is kept: a reader opened on one stream after another takes
    // no fresh memory.
    if (f_) std::fclose(f_);
    f_ = nullptr;
    src_ = &source;
    size_ = source.sizeBound();
    const auto most = static_cast<long long>(std::max<std::size_t>(chunk, 2 * kLookahead));
    buf_.assign(static_cast<std::size_t>(std::min<long long>(size_ + 4096, most)) + 1, ',');
    cur_ = lim_ = buf_.data();
    base_ = 0;
    fileDone_ = false;
    pendingLf_ = false;
}

void FieldReader::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    src_ = nullptr;
    buf_.assign(1, ',');
    buf_.shrink_to_fit();
    cur_ = lim_ = buf_.data();
    base_ = 0;
    fileDone_ = true;
    pendingLf_ = false;
}

// Reads more of the file behind the data; false when nothing more came.
bool FieldReader::refill() {
    if ((!f_ && !src_) || fileDone_) return false;
    const std::size_t off = static_cast<std::size_t>(cur_ - buf_.data());
    std::size_t have = static_cast<std::size_t>(lim_ - cur_);
    if (off > 0) {
        std::memmove(buf_.data(), cur_, have);
        base_ += static_cast<long long>(off);
    }
    if (have + 1 >= buf_.size()) buf_.resize(buf_.size() * 2);
    const std::size_t room = buf_.size() - 1 - have;
    std::size_t n = src_ ? src_->read(buf_.data() + have, room) : std::fread(buf_.data() + have, 1, room, f_);
    cur_ = buf_.data();
    lim_ = buf_.data() + have + n;
    buf_[have + n] = ',';
    if (n == 0) {
        fileDone_ = true;
        return false;
    }
    return true;
}

void FieldReader::settle() {
    if (lim_ - cur_ < kLookahead && !fileDone_) refill();
    if (pendingLf_) {
        pendingLf_ = false;
        if (cur_ < lim_ && *cur_ == '\n') ++cur_;
    }
}

bool FieldReader::atEnd() {
    settle();
    if (cur_ < lim_) return false;
    return !refill();
}

bool FieldReader::eof() { return atEnd(); }

std::string_view FieldReader::buffered() {
    if (lim_ - cur_ < kLookahead && !fileDone_) refill();
    if (pendingLf_ || lim_ - cur_ <= static_cast<std::ptrdiff_t>(kScanPad)) return {};
    return std::string_view(cur_, static_cast<std::size_t>(lim_ - cur_) - kScanPad);
}

// Consumes the separator at p, or nothing at the end of the data.
const char* FieldReader::afterSeparator(const char* p) {
    if (p >= lim_) return p;
    if (*p == '\r') {
        ++p;
        if (p < lim_) {
            if (*p == '\n') ++p;
        } else if (!fileDone_) {
            pendingLf_ = true;
        }
        return p;
    }
    return p + 1;
}

// Finds, from offset `from` of the position, the field's end: a separator
// (or, when quote, a double quote), reading on as needed. Returns its offset,
// or the data's length at the end of the file.
std::size_t FieldReader::findFrom(std::size_t from, bool quote) {
    for (;;) {
        const char* b = cur_;
        const char* p = b + from;
        if (quote) {
            const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(lim_ - p)));
            if (q) return static_cast<std::size_t>(q - b);
        } else {
            while (!IsSep(*p)) ++p;  // the sentinel stops the scan
            if (p < lim_) return static_cast<std::size_t>(p - b);
        }
        from = static_cast<std::size_t>(lim_ - cur_);
        if (!refill()) return static_cast<std::size_t>(lim_ - cur_);
    }
}

// Every case the inline path leaves: little data left, a pending LF, a
// quoted field, a field that runs past the buffer, the end of the file.
bool FieldReader::nextRawSlow(std::string_view& out) {
    settle();
    if (cur_ >= lim_ && !refill()) {
        out = {};
        quoted_ = false;
        return false;
    }
    std::size_t i = 0;
    for (;;) {
        while (cur_ + i < lim_ && (cur_[i] == ' ' || cur_[i] == '\t')) ++i;
        if (cur_ + i < lim_ || !refill()) break;
    }
    std::size_t s, t, sep;
    quoted_ = cur_ + i < lim_ && cur_[i] == '"';
    if (quoted_) {
        s = i + 1;
        t = findFrom(s, true);
        const std::size_t len = static_cast<std::size_t>(lim_ - cur_);
        sep = findFrom(t < len ? t + 1 : t, false);
    } else {
        s = i;
        sep = findFrom(i, false);
        t = sep;
        while (t > s && (cur_[t - 1] == ' ' || cur_[t - 1] == '\t')) --t;
    }
    out = std::string_view(cur_ + s, t - s);
    lineEnd_ = cur_ + sep >= lim_ || cur_[sep] != ',';
    cur_ = afterSeparator(cur_ + sep);
    return true;
}

bool FieldReader::next(std::string& utf8) {
    std::string_view raw;
    if (!nextRaw(raw)) {
        utf8.clear();
        return false;
    }
    utf8 = SjisToUtf8(raw);
    return true;
}

bool FieldReader::restOfLine(std::string& utf8) {
    utf8.clear();
    if (atEnd()) return false;
    std::string raw;
    for (;;) {
        const char* q = cur_;
        while (q < lim_ && *q != '\r' && *q != '\n') ++q;
        raw.append(cur_, q);
        if (q < lim_) {
            cur_ = afterSeparator(q);
            break;
        }
        cur_ = q;
        if (!refill()) break;
    }
    utf8 = SjisToUtf8(raw);
    return true;
}

bool NextRecord(FieldReader& r, std::vector<std::string>& fields) {
    fields.clear();
    std::string f;
    while (r.next(f)) {
        fields.push_back(std::move(f));
        if (r.endedLine()) return true;
    }
    return !fields.empty();
}

}  // namespace tv
