// The settings store on Windows: the registry under HKEY_CURRENT_USER, its
// value kinds, and what it makes of values it did not write. Runs under Wine
// in the build's own prefix; every store here is one for a temporary folder,
// so its keys are keys of their own (the real settings key is checked by
// registry-kinds.sh).

#include "core/settings/SettingsStore.h"
#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
namespace names = kelvor::settings;

/// The registry key a store for `dir` keeps the values of `key` in.
std::wstring registryKey (const fs::path& dir, const char* key) { return sys::SettingsFile::forKey (dir, key).path().native(); }

struct RawValue
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool exists = false;
};

RawValue rawValue (const std::wstring& key, const wchar_t* name)
{
    RawValue v;
    HKEY h = nullptr;
    if (RegOpenKeyExW (HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    if (RegQueryValueExW (h, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS)
    {
        v.data.resize (size);
        v.exists = RegQueryValueExW (h, name, nullptr, &v.type, v.data.data(), &size) == ERROR_SUCCESS;
        v.data.resize (size);
    }
    RegCloseKey (h);
    return v;
}

/// The stored text without its terminating zero: KELVOR writes none, but Wine
/// adds one to a REG_SZ written without (Windows stores what it is given).
std::wstring textOf (const RawValue& v)
{
    std::wstring t (v.data.size() / 2, L'\0');
    memcpy (t.data(), v.data.data(), t.size() * 2);
    if (! t.empty() && t.back() == L'\0')
        t.pop_back();
    return t;
}

/// Stores a value of any type and size, as another program could.
void plant (const std::wstring& key, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY h = nullptr;
    ASSERT_EQ (RegCreateKeyExW (HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ (RegSetValueExW (h, name, 0, type, static_cast<const BYTE*> (data), size), ERROR_SUCCESS);
    RegCloseKey (h);
}

void plantText (const std::wstring& key, const wchar_t* name, const std::wstring& text, bool withTerminator)
{
    plant (key, name, REG_SZ, text.c_str(), (DWORD) ((text.size() + (withTerminator ? 1 : 0)) * sizeof (wchar_t)));
}

class RegistrySettingsTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    fs::path dir = tmp / "config";
    SettingsStore store { dir };
    std::wstring mainKey = registryKey (dir, names::kMainKey);
    std::wstring mapKey = registryKey (dir, names::kControllerMapKey);

    void TearDown() override
    {
        // The keys of this store's folder go with it.
        RegDeleteTreeW (HKEY_CURRENT_USER, mainKey.c_str());
    }
};

TEST (RegistrySettingsKeys, AStoreForAnotherFolderNeverUsesTheRealKeys)
{
    testsupport::TempDir a, b;
    const std::wstring keyA = registryKey (a.path(), names::kMainKey);
    EXPECT_EQ (keyA.find (L"SOFTWARE\\Tolvane\\KELVOR Settings Sets\\"), 0u);
    EXPECT_TRUE (keyA.ends_with (L"\\SOFTWARE\\Tolvane\\Kelvr"));
    EXPECT_NE (keyA, registryKey (b.path(), names::kMainKey));
    EXPECT_EQ (registryKey (a.path(), names::kControllerMapKey), keyA + L"\\Midi");
}

TEST_F (RegistrySettingsTest, FreshUserGetsTheDefaultsWrittenWithTheirKinds)
{
    const StartupSettings s = store.startUp();
    EXPECT_EQ (s.bankFolderDir, "BAD_FOLDER/");
    EXPECT_EQ (s.midiChannel, -1);
    for (int32_t entry : s.controllerMap)
        EXPECT_EQ (entry, 0);

    const RawValue bank = rawValue (mainKey, L"BankFolderDir");
    ASSERT_TRUE (bank.exists);
    EXPECT_EQ (bank.type, (DWORD) REG_SZ);
    EXPECT_EQ (textOf (bank), L"BAD_FOLDER");
    EXPECT_EQ (rawValue (mainKey, L"HelpDir").type, (DWORD) REG_SZ);
    EXPECT_EQ (rawValue (mainKey, L"ECSDir").type, (DWORD) REG_SZ);
    EXPECT_FALSE (rawValue (mapKey, L"0").exists) << "an empty map is not written";

    ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 3));
    ASSERT_TRUE (store.writeFlag (names::kMidiCapture, false));
    const RawValue channel = rawValue (mainKey, L"Midi Channel");
    EXPECT_EQ (channel.type, (DWORD) REG_DWORD);
    ASSERT_EQ (channel.data.size(), 4u);
    EXPECT_EQ (channel.data[0], 3);
    const RawValue capture = rawValue (mainKey, L"MidiCapture");
    EXPECT_EQ (capture.type, (DWORD) REG_SZ);
    EXPECT_EQ (textOf (capture), L"N");
    EXPECT_FALSE (store.readMidiSwitches().midiCapture);
    EXPECT_EQ (store.readMidiSwitches().midiChannel, 2);
}

TEST_F (RegistrySettingsTest, ControllerMapIs129NumbersNamedByTheirIndex)
{
    ControllerEntries map {};
    map[0] = 5;
    map[74] = 19;
    map[128] = 3;
    ASSERT_TRUE (store.writeMap (map));
    for (int slot : { 0, 1, 74, 127, 128 })
    {
        const RawValue v = rawValue (mapKey, std::to_wstring (slot).c_str());
        ASSERT_TRUE (v.exists) << slot;
        EXPECT_EQ (v.type, (DWORD) REG_DWORD) << slot;
    }
    EXPECT_FALSE (rawValue (mapKey, L"129").exists);
    EXPECT_EQ (store.readMap(), map);
    EXPECT_EQ (store.readMapEntry (74), 19);
    ASSERT_TRUE (store.writeMapEntry (74, 0));
    EXPECT_EQ (store.readMapEntry (74), 0);

    // Deleting the key while running: every entry reads as free.
    RegDeleteTreeW (HKEY_CURRENT_USER, mapKey.c_str());
    EXPECT_EQ (store.readMapEntry (0), 0);
    EXPECT_EQ (store.readMap(), ControllerEntries {});
}

TEST_F (RegistrySettingsTest, GarbageInTheRegistryReadsAsTheDefault)
{
    const DWORD one = 1;
    const unsigned short twoBytes = 7;
    const BYTE binary[] = { 'N', 0 };
    const std::wstring tooLong (300, L'x');

    // A flag of the wrong type, a number of the wrong size, a number stored as
    // text, a text that is too long, an expandable string.
    plant (mainKey, L"MidiPreset", REG_DWORD, &one, sizeof one);
    plant (mainKey, L"MidiBank", REG_BINARY, binary, sizeof binary);
    plant (mainKey, L"Midi Channel", REG_DWORD, &twoBytes, sizeof twoBytes);
    plantText (mainKey, L"Big200", L"Y", false);
    plant (mainKey, L"Big150", REG_EXPAND_SZ, L"Y", 4);
    plantText (mainKey, L"BankFolderDir", tooLong, true);
    plantText (mainKey, L"HelpDir", L"12", true);

    EXPECT_TRUE (store.readFlag (names::kMidiPreset, true));
    EXPECT_TRUE (store.readFlag (names::kMidiBank, true)) << "binary \"N\" is not the text \"N\"";
    EXPECT_EQ (store.readNumber (names::kMidiChannel), 0);
    EXPECT_EQ (store.readNumber (names::kHelpDir), 0) << "a text is not a number";
    EXPECT_FALSE (store.readFlag (names::kBig150, false));
    EXPECT_EQ (store.readScreenSize(), 2);
    const MidiSwitches m = store.readMidiSwitches();
    EXPECT_TRUE (m.midiPreset && m.midiBank && m.midiCapture);
    EXPECT_EQ (m.midiChannel, -1);

    // A text too long for its buffer reads as empty, and start-up writes the default over it.
    EXPECT_EQ (store.readText (names::kBankFolderDir, names::kBankFolderDirBufferSize), "");
    EXPECT_EQ (store.startUp().bankFolderDir, "BAD_FOLDER/");
    EXPECT_EQ (textOf (rawValue (mainKey, L"BankFolderDir")), L"BAD_FOLDER");

    // A controller map entry of the wrong type is free.
    plantText (mapKey, L"7", L"12", true);
    plant (mapKey, L"8", REG_QWORD, "\x05\0\0\0\0\0\0\0", 8);
    EXPECT_EQ (store.readMapEntry (7), 0);
    EXPECT_EQ (store.readMap()[8], 0);
    // A value far larger than any setting is not read at all.
    const std::vector<BYTE> huge (200 * 1024, 'Y');
    plant (mainKey, L"Key", REG_SZ, huge.data(), (DWORD) huge.size());
    EXPECT_TRUE (store.readFlag (names::kKey, true));
    EXPECT_FALSE (store.readFlag (names::kKey, false));
}

TEST_F (RegistrySettingsTest, TextsWithAndWithoutTerminatorAndTheirBuffers)
{
    const std::wstring fits (254, L'a'), tooLong (255, L'a');
    plantText (mainKey, L"BankFolderDir", fits, true);
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255).size(), 254u);
    plantText (mainKey, L"BankFolderDir", fits, false);
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255).size(), 254u);
    plantText (mainKey, L"BankFolderDir", tooLong, false);
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "");
    plantText (mainKey, L"Key", L"N", true);
    EXPECT_FALSE (store.readFlag (names::kKey, true));
    plantText (mainKey, L"Key", L"N", false);
    EXPECT_FALSE (store.readFlag (names::kKey, true));
}

TEST_F (RegistrySettingsTest, NamesOutsideTheAnsiCodePageSurvive)
{
    const std::string folder = "C:\\Users\\J\xc3\xb8rn\\\xce\xa9 Sweep KELVOR Bank Folder";
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, folder));
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), folder);
    EXPECT_EQ (textOf (rawValue (mainKey, L"BankFolderDir")), L"C:\\Users\\J\u00f8rn\\\u03a9 Sweep KELVOR Bank Folder");
}

TEST_F (RegistrySettingsTest, VstPathOfTheAdapterKey)
{
    EXPECT_EQ (store.readVstPath(), "");
    plantText (registryKey (dir, names::kAdapterKey), L"VST Path", L"C:\\Program Files\\VSTPlugins", true);
    EXPECT_EQ (store.readVstPath(), "C:\\Program Files\\VSTPlugins");
    RegDeleteTreeW (HKEY_CURRENT_USER, registryKey (dir, names::kAdapterKey).c_str());
}

TEST_F (RegistrySettingsTest, TwoStoresSeeEachOthersWritesAndTheStampMoves)
{
    SettingsStore other { dir };
    const sys::SettingsStamp before = store.mainStamp();
    ASSERT_TRUE (other.writeFlag (names::kMidiBank, false));
    EXPECT_FALSE (store.readFlag (names::kMidiBank, true));
    EXPECT_NE (store.mainStamp(), before);
    const sys::SettingsStamp written = store.mainStamp();
    ASSERT_TRUE (other.writeFlag (names::kMidiBank, false));
    EXPECT_EQ (store.mainStamp(), written) << "an unchanged value is not written again";
}
} // namespace
