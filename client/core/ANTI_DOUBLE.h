#pragma once

#include "client/core/GuardedField.h"

/// Guarded 64-bit float: kept in memory as value + the run's offset for its type.
class ANTI_DOUBLE
{
public:
    /// Reads 0.
    ANTI_DOUBLE() = default;
    /// Stores the bare offset first, then the value.
    explicit ANTI_DOUBLE(double initial) { value = initial; }

    /// Read and write property: `x.value = v`, `double v = x.value`.
    GuardedField<double> value;
};
