# JUCE from Debian's juce-modules-source, compiled into one static, position-independent library
# with hidden symbols so nothing of it leaks out of libVXDeviceKit.so. Debian's JUCE carries no
# bundled FLAC/Ogg code, so those codecs link the system libraries found by pkg-config.
set(VX_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE modules folder")
if(NOT EXISTS ${VX_JUCE_MODULES_DIR}/juce_core/juce_core.cpp)
  message(FATAL_ERROR "JUCE modules not found in ${VX_JUCE_MODULES_DIR}; run scripts/setup.sh")
endif()

pkg_check_modules(VX_JUCE_DEPS REQUIRED IMPORTED_TARGET alsa flac vorbis vorbisenc vorbisfile ogg zlib)

set(_vx_juce_modules juce_core juce_events juce_audio_basics juce_audio_formats juce_audio_devices)
set(_vx_juce_sources)
foreach(m IN LISTS _vx_juce_modules)
  list(APPEND _vx_juce_sources ${VX_JUCE_MODULES_DIR}/${m}/${m}.cpp)
endforeach()

add_library(vx_juce STATIC ${_vx_juce_sources})
target_include_directories(vx_juce SYSTEM PUBLIC ${VX_JUCE_MODULES_DIR})
target_compile_definitions(vx_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_ALSA=1
  JUCE_JACK=0
  JUCE_BELA=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_MODULE_AVAILABLE_juce_core=1
  JUCE_MODULE_AVAILABLE_juce_events=1
  JUCE_MODULE_AVAILABLE_juce_audio_basics=1
  JUCE_MODULE_AVAILABLE_juce_audio_formats=1
  JUCE_MODULE_AVAILABLE_juce_audio_devices=1
  $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1>)
set_target_properties(vx_juce PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
target_compile_options(vx_juce PRIVATE -w)
# juce_core stamps __DATE__ and __TIME__ into the library (Time::getCompilationDate, which nothing
# here reads). With the real time the unit differs in every build and never hits the compiler
# cache; SOURCE_DATE_EPOCH fixes it for GCC only (clang 14 ignores it), so the stamp is fixed here
# for both compilers: the moment of SOURCE_DATE_EPOCH in cmake/VXCcache.cmake.
target_compile_definitions(vx_juce PRIVATE "__DATE__=\"Nov 14 2023\"" "__TIME__=\"22:13:20\"")
find_package(Threads REQUIRED)
target_link_libraries(vx_juce PUBLIC PkgConfig::VX_JUCE_DEPS Threads::Threads ${CMAKE_DL_LIBS} rt)
