#pragma once
// What identifies this installation: a device identifier (a random UUID made once) and the logger count
// (how many runs have asked for the device facts), both kept in "device.json" in the data folder.

#include <cstdint>
#include <filesystem>
#include <string>

class DesktopDeviceIdentity
{
public:
    /// Keeps its file in dataDir; nothing is read or written before the first call.
    explicit DesktopDeviceIdentity(std::filesystem::path dataDir);

    /// The device identifier, made and stored on first use; the same in every run with this data folder.
    const std::string& DeviceId();

    /// The logger count of this run: on the first call of a run the stored count goes up by one and is
    /// stored; later calls of the run give the same number.
    std::int64_t LoggerCount();

    /// A fresh random version-4 UUID in lower-case hexadecimal, 8-4-4-4-12.
    static std::string MakeUuid();

    /// Whether text is a UUID in the form MakeUuid gives.
    static bool IsUuid(const std::string& text);

private:
    void Load();
    void Save() const;

    std::filesystem::path m_file;
    bool m_loaded = false;
    bool m_counted = false;
    std::string m_deviceId;
    std::int64_t m_loggerCount = 0;
};
