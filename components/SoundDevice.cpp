// SPDX-License-Identifier: MIT
#include "SoundDevice.h"

#include "sound/SoundError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace naksuri {
namespace {

// Where the module is: at the same place relative to the program's folder as
// it was installed (or, in the build, as it was built) beside it.
QString modulePlace()
{
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/" NAKSURI_SOUND_MODULE_FROM_BIN);
}

MakeSoundDevice* loadModule()
{
    const QString place = modulePlace();
    if (!QFileInfo(place).isFile())
        throw SoundError(cannotPlay("moduulia ei löydy (" + place.toStdString() + ")."));
    // Never unloaded: players made by it live until the program ends.
    void* module = dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        throw SoundError(cannotPlay(error ? std::string(error) : "moduulia ei voi ladata."));
    }
    auto* make = reinterpret_cast<MakeSoundDevice*>(dlsym(module, makeSoundDeviceSymbol));
    if (!make)
        throw SoundError(
            cannotPlay("moduulista puuttuu " + std::string(makeSoundDeviceSymbol) + "."));
    return make;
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
