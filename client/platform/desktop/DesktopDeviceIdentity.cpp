/*
 * Reads the installation's identity from a JSON file on first use and keeps it in memory
 * afterwards. DeviceId and LoggerCount both go through Load, which makes and saves a new UUID when
 * there is no usable file. LoggerCount also raises the stored count, once per object.
 */
#include "client/platform/desktop/DesktopDeviceIdentity.h"

#include "client/platform/desktop/DataFolderFiles.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <random>

DesktopDeviceIdentity::DesktopDeviceIdentity(std::filesystem::path dataDir)
    : m_file(std::move(dataDir) / "device.json")
{
}

const std::string& DesktopDeviceIdentity::DeviceId()
{
    Load();
    return m_deviceId;
}

std::int64_t DesktopDeviceIdentity::LoggerCount()
{
    // Loading has to come before the increment, or the stored count would overwrite the raised
    // one.
    Load();
    if (!m_counted)
    {
        m_counted = true;
        ++m_loggerCount;
        Save();
    }
    return m_loggerCount;
}

void DesktopDeviceIdentity::Load()
{
    if (m_loaded)
        return;
    // Set before the read, so whatever its outcome the file is read only once and the identifier
    // stays the same for this object.
    m_loaded = true;
    if (const auto text = DataFolderFiles::Read(m_file))
    {
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object() && doc.value("deviceId", "") != "" && IsUuid(doc.value("deviceId", "")) &&
            doc.contains("loggerCount") && doc["loggerCount"].is_number_integer())
        {
            m_deviceId = doc["deviceId"].get<std::string>();
            m_loggerCount = doc["loggerCount"].get<std::int64_t>();
            return;
        }
        pv::Log::Warning(m_file.string() + " is unreadable; kept aside and a new identity started");
        DataFolderFiles::KeepAside(m_file);
    }
    // Reached with no file or with one just set aside. The count is still 0, so the first
    // LoggerCount of a new identity gives 1.
    m_deviceId = MakeUuid();
    Save();
}

void DesktopDeviceIdentity::Save() const
{
    const nlohmann::json doc = {{"deviceId", m_deviceId}, {"loggerCount", m_loggerCount}};
    if (!DataFolderFiles::WriteAtomically(m_file, doc.dump(2) + "\n"))
        pv::Log::Warning("could not write " + m_file.string());
}

std::string DesktopDeviceIdentity::MakeUuid()
{
    std::random_device source;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4)
    {
        // Each draw fills four bytes, lowest first: 0x11223344 becomes 44, 33, 22, 11.
        const unsigned int word = source();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    // The masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::string text;
    char hex[3];
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Two digits per byte put these hyphens at text positions 8, 13, 18 and 23, the ones
        // IsUuid checks.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

bool DesktopDeviceIdentity::IsUuid(const std::string& text)
{
    // 32 digits and 4 hyphens. Upper-case digits are refused below, while the version and variant
    // digits are not looked at.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}
