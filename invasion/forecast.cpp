/*
 * Fits one species' first-record years against region scores from running sums. Sums keeps the
 * count and the raw sums of years, scores, their squares and their product. plus merges the
 * training and validation samples, and r turns any sample into a Pearson correlation.
 */
#include "invasion/forecast.h"

#include <cmath>

namespace tv {

namespace {

struct Sums {
    int n = 0;
    double y = 0, yy = 0, x = 0, xx = 0, xy = 0;
    void add(double year, double score) {
        ++n;
        y += year;
        yy += year * year;
        x += score;
        xx += score * score;
        xy += score * year;
    }
    Sums plus(const Sums& o) const { return {n + o.n, y + o.y, yy + o.yy, x + o.x, xx + o.xx, xy + o.xy}; }
    // Pearson's r, -10 where its denominator is not above 0.
    double r() const {
        const double d = std::sqrt((n * yy - y * y) * (n * xx - x * x));
        // The negated test also catches a NaN root, from a negative product under rounding.
        if (!(d > 0)) return -10;
        return (n * xy - x * y) / d;
    }
};

}  // namespace

SpeciesForecast ForecastSpecies(const ValueTable& t, int k, const std::vector<int>& kept,
                                const std::vector<double>& score, bool combinedNeedsValidation) {
    const bool target = k == t.target;
    Sums training, validation;
    for (std::size_t p = 0; p < kept.size(); ++p) {
        const int j = kept[p];
        const RegionValue& v = t.value(j, k);
        if (v.kind == Presence::Year) training.add(v.year, score[p]);
        else if (target && t.unmasked(j).kind == Presence::Year) validation.add(t.unmasked(j).year, score[p]);
    }
    SpeciesForecast f;
    f.nt = training.n;
    f.nv = validation.n;
    const double n = training.n;
    // q is positive only when n is at least 2 and both the scores and the years vary. For n = 0 or
    // 1 it ends at 0 and no division happens. For years 2000 and 2010 with scores 1 and 3, n = 2
    // and the score variance is (10 - 16/2)/1 = 2, so q = 2·2·(2·10 - 16)·(2·8020·... ) > 0.
    double q = (n - 1) * n;
    if (q != 0) q = ((training.xx - training.x * training.x / n) / (n - 1)) * q;
    q = (n * training.xx - training.x * training.x) * (n * training.yy - training.y * training.y) * q;
    if (q > 0) {
        const double sdY = std::sqrt((training.yy - training.y * training.y / n) / (n - 1));
        const double sdX = std::sqrt((training.xx - training.x * training.x / n) / (n - 1));
        const double r = training.r();
        // Years or scores that vary only in their last bits: no line.
        if (sdY > 0 && sdX > 0 && std::isfinite(sdY / sdX) && r != -10) {
            f.estimable = true;
            f.rt = r;
            f.b = sdY / sdX;
            f.a = training.y / n - f.b * training.x / n;
        }
    }
    if (target) {
        f.rv = validation.r();
        // The combined sample merges training and validation, so it exists even when the
        // validation sample alone is too small.
        f.rall = combinedNeedsValidation && f.rv == -10 ? -10 : training.plus(validation).r();
    }
    return f;
}

}  // namespace tv
