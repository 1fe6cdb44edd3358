// LogiReg "ロジスティック回帰": logistic regressions of a presence/absence
// attribute on every subset of the chosen explanatory variables, over
// resampled figures; the best model of each size goes to the log list.
#pragma once

#include "kit/likelihood_form.h"

namespace tv {

class LogiReg : public LikelihoodFitForm {
public:
    LogiReg();

    void Command4_Click() override;  // run
};

}  // namespace tv
