/*
 * Estimates sky luminance per direction from radiation readings. Cells and readings are both read
 * as azimuth, elevation and value triples. FitSkyLuminance builds a factor matrix of each cell's
 * value times the capped cosine of its angle to each reading. FitLuminanceFactors then finds
 * non-negative luminances whose weighted factors best match the readings in least squares, using
 * an active-set method on the normal equations, and reports their correlation. ReadSkyCells keeps
 * each cell's text so that AppendLuminance can write it back with the new luminance as the last
 * field.
 */
#include "instruments/sky_luminance.h"

#include <algorithm>
#include <cmath>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

RunStatus ReadSkyRecords(const std::string& path, std::vector<SkyRecord>& out) {
    out.clear();
    FieldReader r;
    if (!r.open(path)) return RunStatus::Stop("ファイルが開けません：" + path);
    std::vector<double> values;
    std::string_view raw;
    bool lineStart = true;
    // Fields run across line ends and are grouped in threes afterwards. lineStart records whether
    // the field just read began its line, so that only a blank field filling a whole line is
    // skipped. A blank field beside others fails as a non-number.
    while (r.nextRaw(raw)) {
        const bool endsLine = r.endedLine();
        const bool blank = raw.find_first_not_of(" \t") == std::string_view::npos;
        if (blank && lineStart && endsLine) continue;  // an empty line
        lineStart = endsLine;
        double v = 0;
        if (!StrictNumber(raw, v)) {
            return RunStatus::Stop(path + " の" + NumberText(static_cast<double>(values.size() + 1)) +
                                   " 番目の値が数値ではありません");
        }
        values.push_back(v);
    }
    if (values.empty()) return RunStatus::Stop(path + " にデータがありません");
    if (values.size() % 3 != 0) return RunStatus::Stop(path + " の値の数が3の倍数ではありません");
    out.reserve(values.size() / 3);
    for (std::size_t i = 0; i < values.size(); i += 3) out.push_back({values[i], values[i + 1], values[i + 2]});
    return RunStatus::Done();
}

namespace {

std::string_view Trimmed(std::string_view t) {
    const std::size_t a = t.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// The lines of a file that hold anything but blanks, without their trailing
// blanks.
bool FilledLines(const std::string& path, std::vector<std::string>& out) {
    // Lines are appended, so out must start empty.
    TextReader r;
    if (!r.open(path)) return false;
    std::string line;
    while (r.readLine(line)) {
        const std::size_t end = line.find_last_not_of(" \t");
        if (end != std::string::npos) out.push_back(line.substr(0, end + 1));
    }
    return true;
}

}  // namespace

SkyCellsFile ReadSkyCells(const std::string& path) {
    SkyCellsFile out;
    std::vector<std::string> lines;
    // fields hold views into lines, so lines must stay unchanged while they are used.
    if (!FilledLines(path, lines)) return StopAs<SkyCellsFile>("ファイルが開けません：" + path);
    // The fields of each line, as texts.
    std::vector<std::vector<std::string_view>> fields(lines.size());
    // With no filled lines, four starts false and ReadSkyRecords then reports that the file holds
    // no data.
    bool four = !lines.empty(), three = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        for (std::size_t a = 0;;) {
            const std::size_t b = line.find(',', a);
            fields[i].push_back(Trimmed(line.substr(a, b == std::string_view::npos ? b : b - a)));
            if (b == std::string_view::npos) break;
            a = b + 1;
        }
        four = four && fields[i].size() == 4;
        three = three && fields[i].size() == 3;
    }
    // The file is read as extended only if every line has four fields and all four parse.
    // Otherwise the four-field attempt is discarded and the file is read as plain triples.
    if (four) {
        // Extended by an earlier run: the cell is the line before its fourth
        // field, which the new luminance replaces.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SkyRecord c;
            double luminance = 0;
            if (!StrictNumber(fields[i][0], c.azimuth) || !StrictNumber(fields[i][1], c.elevation) ||
                !StrictNumber(fields[i][2], c.value) || !StrictNumber(fields[i][3], luminance)) {
                four = false;
                break;
            }
            out.cells.push_back(c);
            // The text ends where the fourth field begins, then loses trailing blanks and commas.
            // Example: "10, 20, 5, 3.2" keeps "10, 20, 5", and AppendLuminance later writes "10,
            // 20, 5, " followed by the new value.
            std::string t = lines[i].substr(0, static_cast<std::size_t>(fields[i][3].data() - lines[i].data()));
            t.erase(t.find_last_not_of(" \t,") + 1);
            out.texts.push_back(std::move(t));
        }
        if (four) return out;
        out.cells.clear();
        out.texts.clear();
    }
    if (RunStatus r = ReadSkyRecords(path, out.cells); !r) return StopAs<SkyCellsFile>(r.message);
    // Original lines are kept only when each has three fields and they match the records one to
    // one; otherwise texts are rebuilt from the numbers.
    if (three && lines.size() == out.cells.size()) {
        out.texts = std::move(lines);
    } else {
        for (const SkyRecord& c : out.cells)
            out.texts.push_back(NumberText(c.azimuth) + ", " + NumberText(c.elevation) + ", " + NumberText(c.value));
    }
    return out;
}

RunStatus AppendLuminance(const std::string& path, const std::vector<std::string>& texts,
                          const std::vector<double>& luminance) {
    TextWriter w;
    if (!w.open(path)) return RunStatus::Stop(CannotWriteMessage(path));
    // Stops at the shorter of the two lists.
    for (std::size_t i = 0; i < texts.size() && i < luminance.size(); ++i)
        w.writeLine(texts[i] + ", " + NumberText(luminance[i]));
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(path));
    return RunStatus::Done();
}

namespace {

// The factor from the sines and cosines of both elevations.
double Factor(double a, double cosE, double sinE, double omega, double na, double cosNe, double sinNe) {
    // The cosine of the angle between the two directions, by the spherical law of cosines.
    // Clamping keeps rounding from pushing acos out of its domain. Beyond kLuminanceCap the cosine
    // is taken at the cap. Equal directions give c = 1, so the factor is omega.
    double c = cosE * cosNe * std::cos(a - na) + sinE * sinNe;
    c = std::clamp(c, -1.0, 1.0);
    const double psi = std::acos(c);
    return omega * std::cos(std::min(psi, kLuminanceCap));
}

}  // namespace

// Takes angles in radians.
double LuminanceFactor(double a, double e, double omega, double na, double ne) {
    return Factor(a, std::cos(e), std::sin(e), omega, na, std::cos(ne), std::sin(ne));
}

namespace {

// Gaussian elimination without pivoting of the normal matrix restricted to
// the free cells, in the order they became free, kept as it grows: U holds
// the eliminated rows, L the multipliers, h the eliminated right-hand side.
class FreeElimination {
public:
    // Keeps references to n and b, so both must outlive the object. Matrices are row-major with
    // stride j.
    FreeElimination(const std::vector<double>& n, const std::vector<double>& b, int j, double zeroPivot)
        : n_(n), b_(b), j_(static_cast<std::size_t>(j)), zero_(zeroPivot), u_(j_ * j_), l_(j_ * j_), h_(j_) {}

    std::size_t size() const { return p_.size(); }
    int at(std::size_t a) const { return p_[a]; }

    // Appends cell q; false (and nothing appended) when its pivot is zero.
    bool append(int q) {
        const std::size_t s = p_.size();
        const std::size_t qq = static_cast<std::size_t>(q);
        // Column s of U, row s of L, then the pivot and h.
        for (std::size_t a = 0; a < s; ++a) {
            double v = n_[static_cast<std::size_t>(p_[a]) * j_ + qq];
            double w = v;
            const double* la = &l_[a * j_];
            const double* ls = &l_[s * j_];
            for (std::size_t c = 0; c < a; ++c) {
                v -= la[c] * u_[c * j_ + s];
                w -= ls[c] * u_[c * j_ + a];
            }
            u_[a * j_ + s] = v;
            l_[s * j_ + a] = w / u_[a * j_ + a];
        }
        double d = n_[qq * j_ + qq];
        double h = b_[qq];
        const double* ls = &l_[s * j_];
        for (std::size_t c = 0; c < s; ++c) {
            d -= ls[c] * u_[c * j_ + s];
            h -= ls[c] * h_[c];
        }
        // On refusal p_ keeps size s, so the partial column and row written above are overwritten
        // by the next append.
        if (!(d > zero_)) return false;
        u_[s * j_ + s] = d;
        h_[s] = h;
        p_.push_back(q);
        return true;
    }

    // Removes position q: the last free cell takes its place and the
    // elimination is extended again from there. Cells that no longer fit
    // (their pivot now zero) are given back.
    std::vector<int> remove(std::size_t q) {
        // Rows before q do not depend on later ones, so only the tail is rebuilt. Example: p [4,
        // 7, 2, 9] and remove(1) keep [4] and append 9 and then 2.
        std::vector<int> again(p_.begin() + static_cast<std::ptrdiff_t>(q), p_.end());
        p_.resize(q);
        again.front() = again.back();
        again.pop_back();
        std::vector<int> dropped;
        for (int c : again) {
            if (!append(c)) dropped.push_back(c);
        }
        return dropped;
    }

    // The last cell appended leaves again.
    void dropLast() { p_.pop_back(); }

    // Back substitution: z by position.
    void solve(std::vector<double>& z) const {
        // Solves U z = h, giving z in order of position in p_ rather than by cell.
        const std::size_t s = p_.size();
        z.assign(s, 0);
        for (std::size_t a = s; a-- > 0;) {
            double v = h_[a];
            const double* ua = &u_[a * j_];
            for (std::size_t d = a + 1; d < s; ++d) v -= ua[d] * z[d];
            z[a] = v / ua[a];
        }
    }

private:
    const std::vector<double>& n_;
    const std::vector<double>& b_;
    std::size_t j_;
    double zero_;
    std::vector<double> u_, l_, h_;
    std::vector<int> p_;
};

}  // namespace

// m holds j rows (cells) of k factors each. The fit minimises |mᵀx - y| over x ≥ 0 through N = m
// mᵀ and b = m y.
LuminanceFit FitLuminanceFactors(const std::vector<double>& m, int j, int k, const std::vector<double>& y) {
    LuminanceFit fit;
    const std::size_t J = static_cast<std::size_t>(j), K = static_cast<std::size_t>(k);
    // Normal matrix on and above the diagonal, mirrored; b.
    std::vector<double> n(J * J), b(J);
    for (std::size_t i = 0; i < J; ++i) {
        const double* mi = &m[i * K];
        for (std::size_t l = i; l < J; ++l) {
            const double* ml = &m[l * K];
            double s = 0;
            for (std::size_t t = 0; t < K; ++t) s += mi[t] * ml[t];
            n[i * J + l] = s;
            n[l * J + i] = s;
        }
        double s = 0;
        for (std::size_t t = 0; t < K; ++t) s += mi[t] * y[t];
        b[i] = s;
    }
    // The largest diagonal scales the pivot tolerance, and the largest |b| scales the gain
    // tolerance.
    double largest = 0, bmax = 0;
    for (std::size_t i = 0; i < J; ++i) {
        largest = std::max(largest, n[i * J + i]);
        bmax = std::max(bmax, std::abs(b[i]));
    }
    // A w this close to 0 is the rounding of a solved fit, not a gain.
    const double wTol = 1e-13 * bmax;

    std::vector<double> x(J, 0), w(J), z;
    std::vector<int> held(J);  // Z in order
    for (std::size_t i = 0; i < J; ++i) held[i] = static_cast<int>(i);
    std::vector<char> refused(J, 0);  // cannot join until x moves
    FreeElimination freeCells(n, b, j, 1e-12 * largest);
    // The cap counts inner steps over the whole fit, not per entering cell.
    const int maxSteps = 3 * j;
    bool converged = false;

    auto giveBack = [&](int c) {
        x[static_cast<std::size_t>(c)] = 0;
        held.push_back(c);
    };

    while (true) {
        // w = b - N x over the held cells (the only ones chosen from).
        int best = -1;
        std::size_t bestPos = 0;
        for (std::size_t zi = 0; zi < held.size(); ++zi) {
            const std::size_t l = static_cast<std::size_t>(held[zi]);
            if (refused[l]) continue;
            double s = b[l];
            const double* nl = &n[l * J];
            for (std::size_t a = 0; a < freeCells.size(); ++a) {
                const std::size_t c = static_cast<std::size_t>(freeCells.at(a));
                s -= nl[c] * x[c];
            }
            w[l] = s;
            // The held cell with the largest gain enters; on equal gains the earlier position
            // wins.
            if (best < 0 || s > w[static_cast<std::size_t>(best)]) {
                best = static_cast<int>(l);
                bestPos = zi;
            }
        }
        // When no held cell gains beyond wTol, the optimum is reached.
        if (best < 0 || !(w[static_cast<std::size_t>(best)] > wTol)) {
            converged = true;
            break;
        }
        held[bestPos] = held.back();
        held.pop_back();
        // A cell whose pivot is zero is marked refused until x next moves, which clears all
        // refusals.
        if (!freeCells.append(best)) {
            refused[static_cast<std::size_t>(best)] = 1;
            held.push_back(best);
            continue;
        }
        bool entering = true;
        bool overrun = false;
        while (true) {
            if (++fit.steps > maxSteps) {
                overrun = true;
                break;
            }
            freeCells.solve(z);
            const std::size_t s = freeCells.size();
            if (entering && !(z[s - 1] > 0)) {
                // The cell just taken in would not rise above 0: it stays held.
                freeCells.dropLast();
                refused[static_cast<std::size_t>(best)] = 1;
                held.push_back(best);
                break;
            }
            entering = false;
            bool allPositive = true;
            for (double v : z) allPositive = allPositive && v > 0;
            if (allPositive) {
                for (std::size_t a = 0; a < s; ++a) x[static_cast<std::size_t>(freeCells.at(a))] = z[a];
                std::fill(refused.begin(), refused.end(), 0);
                break;
            }
            // Moves x towards z only until the first free cell reaches 0. For each non-positive z,
            // t = x/(x - z); example: x = 2 and z = -1 give t = 2/3, which takes x to 2 + 2/3 ×
            // (-3) = 0. That cell, at position q, leaves.
            double alpha = 0;
            std::size_t q = s;
            for (std::size_t a = 0; a < s; ++a) {
                if (z[a] > 0) continue;
                const double xa = x[static_cast<std::size_t>(freeCells.at(a))];
                const double t = xa / (xa - z[a]);
                if (q == s || t < alpha) {
                    alpha = t;
                    q = a;
                }
            }
            for (std::size_t a = 0; a < s; ++a) {
                double& xa = x[static_cast<std::size_t>(freeCells.at(a))];
                xa += alpha * (z[a] - xa);
            }
            const int leaving = freeCells.at(q);
            // The leaving cell, and any cell whose pivot fails in the rebuild, return to held at
            // 0.
            giveBack(leaving);
            for (int c : freeCells.remove(q)) giveBack(c);
            std::fill(refused.begin(), refused.end(), 0);
            if (freeCells.size() == 0) break;
        }
        if (overrun) break;
    }
    // Clears tiny negatives left by rounding after a step.
    for (double& v : x) v = std::max(v, 0.0);
    fit.luminance = x;
    fit.fitted.assign(K, 0);
    for (std::size_t l = 0; l < J; ++l) {
        if (x[l] == 0) continue;
        const double* ml = &m[l * K];
        for (std::size_t t = 0; t < K; ++t) fit.fitted[t] += ml[t] * x[l];
    }
    // Luminance and fitted values are still filled, but ok is false.
    if (!converged) {
        fit.ok = false;
        fit.message = "輝度の推定が収束しませんでした（反復" + NumberText(maxSteps) + " 回）";
        return fit;
    }
    // Pearson correlation from running sums: r = (K Σfy - Σf Σy) / sqrt(varF × varY).
    double sf = 0, sy = 0, sff = 0, syy = 0, sfy = 0;
    for (std::size_t t = 0; t < K; ++t) {
        const double f = fit.fitted[t];
        sf += f;
        sy += y[t];
        sff += f * f;
        syy += y[t] * y[t];
        sfy += f * y[t];
    }
    const double kd = static_cast<double>(k);
    const double varF = kd * sff - sf * sf;
    const double varY = kd * syy - sy * sy;
    // A spread at the rounding level of the sums is no spread.
    if (!(varF > 1e-12 * kd * sff) || !(varY > 1e-12 * kd * syy)) {
        fit.message = "日射量か推定値にばらつきがないので相関係数を計算できません";
        return fit;
    }
    fit.haveR = true;
    // Rounding can carry a perfect fit just past 1.
    fit.r = std::clamp((kd * sfy - sf * sy) / std::sqrt(varF * varY), -1.0, 1.0);
    return fit;
}

LuminanceFit FitSkyLuminance(const std::vector<SkyRecord>& cells, const std::vector<SkyRecord>& readings) {
    // The factors, the normal matrix and the two halves of its elimination.
    const double jd = static_cast<double>(cells.size()), kd = static_cast<double>(readings.size());
    // Counts 8-byte doubles: m (j × k) plus the normal matrix and U and L (3 × j²). Example: j 100
    // and k 1000 need 1,040,000 bytes.
    if (!FitsInMemory(8 * (jd * kd + 3 * jd * jd))) {
        LuminanceFit tooLarge;
        tooLarge.ok = false;
        tooLarge.message = "方向と日射量の数が多すぎて計算できません";
        return tooLarge;
    }
    const int j = static_cast<int>(cells.size()), k = static_cast<int>(readings.size());
    const std::size_t K = readings.size();
    std::vector<double> m(cells.size() * K);
    std::vector<double> y(K), na(K), cosNe(K), sinNe(K);
    // The trigonometry of each reading is computed once and reused for every cell.
    for (std::size_t i = 0; i < K; ++i) {
        y[i] = readings[i].value;
        na[i] = readings[i].azimuth / 180 * kLuminancePi;
        const double ne = readings[i].elevation / 180 * kLuminancePi;
        cosNe[i] = std::cos(ne);
        sinNe[i] = std::sin(ne);
    }
    for (std::size_t l = 0; l < cells.size(); ++l) {
        const SkyRecord& c = cells[l];
        const double a = c.azimuth / 180 * kLuminancePi, e = c.elevation / 180 * kLuminancePi;
        const double cosE = std::cos(e), sinE = std::sin(e);
        double* ml = &m[l * K];
        // Row l of m holds cell l's value, as omega, times its capped cosine to each reading.
        for (std::size_t i = 0; i < K; ++i) ml[i] = Factor(a, cosE, sinE, c.value, na[i], cosNe[i], sinNe[i]);
    }
    return FitLuminanceFactors(m, j, k, y);
}

}  // namespace tv
