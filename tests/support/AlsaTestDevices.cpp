/*
 * Writes a configuration of test PCMs into a folder of this process and points ALSA at it through
 * the environment. InstallDevices must run before ALSA first reads its configuration, and
 * RemoveDevices last, since the folder is created only once per process.
 */
#include "AlsaTestDevices.h"

#include "platform/DynamicLibrary.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace alsa_test {
namespace {

std::string Folder()
{
    static const std::string folder = [] {
        // The process id keeps test programs running at the same time out of each other's files.
        const std::string path = std::filesystem::temp_directory_path().string() + "/dorve-alsa-"
                                 + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string Device(const std::string& name, const std::string& body)
{
    return "pcm." + name + " { " + body + " hint { show on description \"" + name + "\" } }\n";
}

} // namespace

void RemoveDevices()
{
    // With an error code the removal does not throw, so cleanup cannot end the program.
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

std::string OutputFile()
{
    return Folder() + "/out.raw";
}

std::string InputFile()
{
    return Folder() + "/in.raw";
}

void InstallDevices()
{
    const std::string config = Folder() + "/asound.conf";
    std::ofstream out(config, std::ios::trunc);
    out << "pcm_type.dorvetest { lib \"" << platform::ProgramFolder()
        << "alsa/libasound_module_pcm_dorvetest.so\" }\n";
    out << Device("dorve_null", "type null");
    out << Device("dorve_clock", "type dorvetest");
    // Played in real time, so that a run lasts as long as it sounds.
    out << Device("dorve_out", "type file slave.pcm \"dorve_clock\" file \"" + OutputFile()
                                   + "\" format \"raw\"");
    out << Device("dorve_in", "type file slave.pcm \"dorve_null\" file \"/dev/null\" infile \""
                                  + InputFile() + "\" format \"raw\"");
    out << Device("dorve_44k", "type dorvetest rate 44100");
    out << Device("dorve_mono", "type dorvetest channels 1");
    out << Device("dorve_stall", "type dorvetest stall 1");
    // At the plug-in's default rate of 48000 Hz, 4800 frames are 0.1 s.
    out << Device("dorve_gone", "type dorvetest gone 4800");
    out << Device("dorve_nolib", "type dorve_nolib");
    // Closing flushes the text, so ALSA finds the whole file at the path set next.
    out.close();
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
}

} // namespace alsa_test
