// The data files of surface/data/, compiled in as texts by the build
// (surface_data.cpp is generated from them when CMake configures).
#ifndef PROTKIT_SURFACE_DATA_H
#define PROTKIT_SURFACE_DATA_H

#define PROTKIT_SURFACE_DATA __attribute__((visibility("hidden")))

PROTKIT_SURFACE_DATA extern const char protkit_surface_protor_config[];
PROTKIT_SURFACE_DATA extern const char protkit_surface_naccess_config[];
PROTKIT_SURFACE_DATA extern const char protkit_surface_oons_config[];
PROTKIT_SURFACE_DATA extern const char protkit_surface_max_asa_tsv[];

#endif
