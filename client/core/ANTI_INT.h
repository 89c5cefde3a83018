#pragma once

#include "client/core/GuardedField.h"

/// Guarded 32-bit signed integer: kept in memory as value + the run's offset for its type.
class ANTI_INT
{
public:
    /// Reads 0.
    ANTI_INT() = default;
    /// Stores the bare offset first, then the value.
    explicit ANTI_INT(std::int32_t initial) { value = initial; }

    /// Read and write property: `x.value = v`, `std::int32_t v = x.value`.
    GuardedField<std::int32_t> value;
};
