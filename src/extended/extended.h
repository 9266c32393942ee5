// The x87 80-bit extended format in software. This is the unit's public
// header; only the run-time environment, which sets the control word and
// computes nothing, includes control_word.h alone. Every operation rounds as the x87 does under the current control
// word: its precision control (24, 53 or 64 bits, exponent range kept) and
// its rounding control. Exceptions get the x87's masked response
// (underflow is gradual, overflow gives infinity or the largest value by
// rounding direction). Each operation has a fast path at 64 bits, to
// nearest, the setting that start-up loads.
//
// Inside: value.h, the type and its classification; control_word.h;
// round_pack.h, the one rounding rule and routine; add.h, multiply.h,
// divide.h, conversions.h, comparisons.h, one operation each; wide.h, the
// 128-bit integer steps they are made of.
#pragma once

#include "extended/add.h"
#include "extended/comparisons.h"
#include "extended/control_word.h"
#include "extended/conversions.h"
#include "extended/divide.h"
#include "extended/multiply.h"
#include "extended/value.h"
#include "extended/wide.h"
