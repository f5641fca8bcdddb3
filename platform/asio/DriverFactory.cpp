/*
 * Turns a class id into a live driver: it looks up the library file in the class registrations,
 * loads the library, finds the exported factory and calls it. Driver and library then stay
 * together in a DriverInstance, because the driver's code lives in that library. A file set
 * through UseMachineScopeFile redirects both scopes.
 */
#include "DriverFactory.h"

#include <new>

namespace platform::asio {

namespace {

// Empty means that the roots keep their standard file.
std::filesystem::path machineScopeFile;

} // namespace

RegistryRoot MachineScope()
{
    RegistryRoot root = RegistryRoot::LocalMachine();
    if (!machineScopeFile.empty())
        root.file = machineScopeFile;
    return root;
}

RegistryRoot ClassesScope()
{
    RegistryRoot root = RegistryRoot::ClassesRoot();
    if (!machineScopeFile.empty())
        root.file = machineScopeFile;
    return root;
}

void UseMachineScopeFile(const std::filesystem::path& file)
{
    machineScopeFile = file;
}

DriverInstance::DriverInstance(DynamicLibrary library, IAsioDriver* driver)
    : library(std::move(library)), driver(driver)
{
}

DriverInstance::~DriverInstance()
{
    // Members are destroyed after this body, so the library is still held while the driver's
    // destructor runs.
    delete driver;
}

std::string ResolveDriverFile(const std::string& file)
{
    if (file.empty() || file.front() == '/')
        return file;
    // No separator is added here, so the folder's text has to end with one.
    return ProgramFolder() + file;
}

int CreateDriverInstance(const ClassId& classId, std::unique_ptr<DriverInstance>* instance)
{
    instance->reset();
    const RegistryKey server = RegistryKey::Open(ClassesScope(), "clsid\\" + FormatClassId(classId)
                                                                     + "\\InprocServer32");
    const std::optional<std::string> file = server.ReadString("");
    if (!file)
        return kClassNotRegistered;
    DynamicLibrary library;
    if (file->empty() || library.Open(ResolveDriverFile(*file)) != 0)
        return kServerCannotLoad;
    const auto factory = reinterpret_cast<AsioFactory>(library.Find(kAsioFactoryName));
    if (factory == nullptr)
        return kClassNotAvailable;
    IAsioDriver* driver = nullptr;
    const int result = factory(&classId, &driver);
    if (result != 0 || driver == nullptr)
        return result != 0 ? result : kClassNotAvailable;
    // make_unique allocates before it moves the library, so if that allocation fails `library`
    // still holds the code that the delete below needs.
    try {
        *instance = std::make_unique<DriverInstance>(std::move(library), driver);
    } catch (const std::bad_alloc&) {
        delete driver;
        return kOutOfMemory;
    }
    return 0;
}

} // namespace platform::asio
