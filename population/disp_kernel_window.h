// DispKernel "散布カーネルの推定": an exponential seed-dispersal kernel fitted
// by Poisson maximum likelihood to the counts of seed traps and their
// distances to candidate parent trees, over resampled traps.
#pragma once

#include "kit/likelihood_form.h"

namespace tv {

class DispKernel : public LikelihoodFitForm {
public:
    DispKernel();

    void Command4_Click() override;  // run

    TV_CONTROLS(Label, Label24)
};

}  // namespace tv
