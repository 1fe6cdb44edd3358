// The raster calculator case the benchmarks drive as a user would: u, w and
// s the fine grid "grid.csv", v the coarse one "coarse.csv";
// sum2 = v.var1 + w.var2 where s.var1 < 80.
#pragma once

#include "attributes/raster_calc.h"

namespace bench {

// The four files named (the read button comes next).
inline void NameRasterCalcFiles(tv::RasterCalc& f) {
    f.Text7.setText("grid.csv");
    f.Text11.setText("coarse.csv");
    f.Text10.setText("grid.csv");
    f.Text12.setText("grid.csv");
}

// The result, the operands, the sum and the condition (the run button comes
// next).
inline void SetRasterCalcSum(tv::RasterCalc& f) {
    f.Text1.setText("sum2");
    f.Text2.setText("var1");
    f.Text3.setText("var2");
    f.Text4.setText("var1");
    f.Option3.setValue(true);
    f.condition.Option21.setValue(true);
    f.condition.Text5.setText("80");
}

}  // namespace bench
