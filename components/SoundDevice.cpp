// SPDX-License-Identifier: MIT
#include "SoundDevice.h"

#include "SoundError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace naksuri {
namespace {

// Where the module is: beside the installed program, as installed with it
// (NAKSURI_SOUND_MODULE_FROM_BIN, relative to the program's folder), else
// where this build made it, for the program and the tests run from the build.
QStringList modulePlaces()
{
    return {QCoreApplication::applicationDirPath() +
                QStringLiteral("/" NAKSURI_SOUND_MODULE_FROM_BIN),
            QStringLiteral(NAKSURI_SOUND_MODULE_BUILT)};
}

MakeSoundDevice* loadModule()
{
    std::string reason = "moduulia ei löydy";
    for (const QString& place : modulePlaces()) {
        if (!QFileInfo(place).isFile())
            continue;
        // Never unloaded: players made by it live until the program ends.
        void* module = dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            reason = error ? error : "moduulia ei voi ladata";
            continue;
        }
        if (auto* make = reinterpret_cast<MakeSoundDevice*>(dlsym(module, makeSoundDeviceSymbol)))
            return make;
        reason = "moduulista puuttuu " + std::string(makeSoundDeviceSymbol);
    }
    throw SoundError(cannotPlay(reason));
}

} // namespace

std::unique_ptr<SoundDevice> SoundDevice::load()
{
    // Loaded once; a failure is tried again at the next choice of sound.
    static MakeSoundDevice* make = nullptr;
    if (!make)
        make = loadModule();
    return std::unique_ptr<SoundDevice>(make());
}

} // namespace naksuri
