// The busy-button scope lives in platform/run_button.h; this name stays until
// the windows written against it include that header.
#pragma once

#include "platform/run_button.h"
