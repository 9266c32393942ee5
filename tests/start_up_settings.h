// A fixture that starts each test under the control word the program loads
// at start-up, whatever an earlier test left.
#pragma once

#include <gtest/gtest.h>

#include "runtime.h"

namespace potencia::testing {

class StartUpSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { runtime::_fpreset(); }
};

}  // namespace potencia::testing
