# lld when it is installed (scripts/setup.sh installs it): on the CI machine it links a test
# program with full debug info in 3 s where the default linker takes 12-15 s, and linking is most
# of a build whose objects come from the compiler cache.
option(VX_LLD "Link with lld when it is installed" ON)
find_program(VX_LLD_PROGRAM ld.lld)
if(VX_LLD AND VX_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
