// Writes every WAV fixture of the reader's tests into a folder, as the seed
// corpus of its fuzz target.

#include "support/WavFixtures.h"

#include <cstdio>
#include <fstream>
#include <string>

// Joins the accepted and the malformed fixtures into one list and writes the bytes of each to its
// own numbered file in the folder given as argument. The folder must exist, since opening a file
// does not create it. Exit code 2 means wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<WavFixture> fixtures = AcceptedWavFixtures();
    for (WavFixture& fixture : MalformedWavFixtures())
        fixtures.push_back(std::move(fixture));
    int index = 0;
    for (const WavFixture& fixture : fixtures) {
        const std::string path = std::string(argv[1]) + "/fixture-" + std::to_string(index++)
                                 + ".wav";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fixture.file.data()),
                  static_cast<std::streamsize>(fixture.file.size()));
        // Covers the open as well, since a failed open leaves the stream failed.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d seed files\n", index);
    return 0;
}
