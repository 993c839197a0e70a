/* The FreeType modules of the browser build: the game's fonts are TrueType
 * (glyf outlines), drawn smooth, with the auto-hinter as on the desktop. The
 * drivers of the other formats (Type 1, CFF, CID, PFR, Type 42, Windows FNT,
 * PCF, BDF) and the distance-field and SVG renderers are left out: a first
 * visit downloads every byte of the program.
 *
 * scripts/install-web-deps passes this file with -include, which defines
 * FT_CONFIG_MODULES_H to name this same file; FreeType's ftinit.c then
 * includes it (twice, each time with its own FT_USE_MODULE) for the list. */
#ifndef FT_CONFIG_MODULES_H
#define FT_CONFIG_MODULES_H "freetype-modules.h"
#else
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
#endif
