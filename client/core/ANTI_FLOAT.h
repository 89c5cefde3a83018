#pragma once

#include "client/core/GuardedField.h"

/// Guarded 32-bit float: kept in memory as value + the run's offset for its type.
class ANTI_FLOAT
{
public:
    /// Reads 0.
    ANTI_FLOAT() = default;
    /// Stores the bare offset first, then the value.
    explicit ANTI_FLOAT(float initial) { value = initial; }

    /// Read and write property: `x.value = v`, `float v = x.value`.
    GuardedField<float> value;
};
