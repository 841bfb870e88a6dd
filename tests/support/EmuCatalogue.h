#pragma once
// What the processor knows of its own models: each model's parameters with their defaults, the
// switches that drive a synchronised parameter, and each parameter's display range. Read from the
// effect catalogue files with a reader of its own (not the app's), so that a model change or a
// synchronised switch lands on the processor's side by a second reading.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace emu {

struct EmuParameter
{
    int id = 0;
    int type = 0;
    int sync = -1; // a switch (type 3) with sync >= 0 drives the parameter at that position
    double defaultValue = 0;
    double syncDefault = 0;
    double displayMin = 0;
    double displayMax = 0;
};

class Catalogue
{
public:
    // The catalogue the emulator uses: the newer file, with the older one for models it lacks.
    static const Catalogue& builtIn();
    // Reads one catalogue file's JSON text; models already known are kept.
    void read(const std::string& json);

    // Empty when the model (category index, code) is unknown.
    const std::vector<EmuParameter>& parameters(int category, int64_t code) const;
    // Every model: (category index, code) and its parameters.
    const std::map<std::pair<int, int64_t>, std::vector<EmuParameter>>& models() const { return _models; }

private:
    std::map<std::pair<int, int64_t>, std::vector<EmuParameter>> _models;
};

} // namespace emu
