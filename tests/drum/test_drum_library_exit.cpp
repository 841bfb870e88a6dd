// Loads the shared library as a host would, finds the drum exports by name, plays the committed
// kit and groove on the system's default output (build machines have none: it stays silent and
// nothing fails) and exits. Under the sanitizers the exit must be clean: the library's teardown
// closes the output and deletes the drum player.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

template <typename F>
F bind(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

TEST(DrumLibrary, PlaysOnTheDefaultOutputAndExitsClean)
{
    auto init = bind<void (*)(const char*)>("initWithWaveDicPath");
    auto open = bind<bool (*)(const char*)>("openMidiFilePath");
    auto play = bind<bool (*)(bool)>("playDrum");
    auto pause = bind<bool (*)()>("pauseDrum");
    auto setBpm = bind<void (*)(int32_t)>("setBpm");
    auto setVelocity = bind<void (*)(int32_t)>("setVelocity");
    auto getVelocity = bind<int32_t (*)()>("getVelocity");
    ASSERT_TRUE(init && open && play && pause && setBpm && setVelocity && getVelocity);

    const char* root = std::getenv("VX_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string dir(root);
    EXPECT_FALSE(open((dir + "/assets/drum/grooves/shuffle.mid").c_str()));
    init((dir + "/assets/drum/kit").c_str());
    EXPECT_TRUE(open((dir + "/assets/drum/grooves/shuffle.mid").c_str()));
    setBpm(96);
    setVelocity(50);
    EXPECT_EQ(getVelocity(), 50);
    // True only where an output exists; either way nothing fails.
    const bool hasOutput = play(true);
    EXPECT_TRUE(pause());
    EXPECT_EQ(play(false), hasOutput);
}

} // namespace
