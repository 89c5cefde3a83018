#pragma once

#include "client/core/GuardedField.h"

/// Guarded 16-bit signed integer (stored through 32-bit arithmetic truncated to 16 bits): kept in memory as
/// value + the run's offset for its type.
class ANTI_SHORT
{
public:
    /// Reads 0.
    ANTI_SHORT() = default;
    /// Stores the bare offset first, then the value.
    explicit ANTI_SHORT(std::int16_t initial) { value = initial; }

    /// Read and write property: `x.value = v`, `std::int16_t v = x.value`.
    GuardedField<std::int16_t> value;
};
