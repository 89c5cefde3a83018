#pragma once

#include "server/storage/Storage.h"

namespace pv::server
{

/// Redis could not be reached or refused a command. It counts as a busy store: the request that met it
/// is answered 503 and may be tried again.
class RedisError : public StorageError
{
public:
    explicit RedisError(const std::string& what) : StorageError("redis: " + what, true) {}
};

} // namespace pv::server
