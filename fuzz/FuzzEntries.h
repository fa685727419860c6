#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The entry functions of the fuzz targets: each feeds one input to a parser of outside text and
// checks what must hold for any input. The libFuzzer targets and the corpus test run the same
// functions; a broken rule ends the process with a message.
namespace FuzzEntries {

using Entry = int (*)(const uint8_t *data, size_t size);

struct Target
{
    const char *name; // also the corpus folder's name
    Entry run;
};

int preferences(const uint8_t *data, size_t size);
int settingsText(const uint8_t *data, size_t size);
int sessionFile(const uint8_t *data, size_t size);
int portsAndBaudRates(const uint8_t *data, size_t size);
int tcpConfig(const uint8_t *data, size_t size);
int receiveRules(const uint8_t *data, size_t size);
int macroText(const uint8_t *data, size_t size);
int hexPaste(const uint8_t *data, size_t size);
int remoteFrames(const uint8_t *data, size_t size);
int httpRequest(const uint8_t *data, size_t size);
int httpForm(const uint8_t *data, size_t size);
int httpHost(const uint8_t *data, size_t size);
int modemReceive(const uint8_t *data, size_t size);
int chartExtract(const uint8_t *data, size_t size);
int dbusArguments(const uint8_t *data, size_t size);
int windowList(const uint8_t *data, size_t size);

std::span<const Target> targets();

} // namespace FuzzEntries
