#!/usr/bin/env python3
"""make_page.py BUILD SRC ICONS: writes the page beside the program in BUILD.

Writes index.html from SRC with the sizes of the files it loads, copies
manifest.webmanifest from SRC and the icons from ICONS,
writes the empty file probe (the connectivity check asks for it),
and writes sw.js with the list of the build's files (and of the fonts fetched
when first wanted) and a version made of their contents, so that a new build
replaces what the browser keeps.
"""
import hashlib
import json
import os
import shutil
import sys

build, src, icons = sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else ""
# The page counts the bytes of the files it loads against their sizes.
loaded = ("ludo.js", "ludo.wasm", "ludo.data", "ludo.worker.js")
sizes = {name: os.path.getsize(os.path.join(build, name)) for name in loaded}
with open(os.path.join(src, "index.html")) as f:
    page = f.read()
# The faces fetched when first wanted (fonts/), and their sizes for the bar
# when a start fetches them at once.
fonts = sorted(name for name in os.listdir(os.path.join(build, "fonts")) if name.endswith(".ttf"))
font_sizes = {name: os.path.getsize(os.path.join(build, "fonts", name)) for name in fonts}
with open(os.path.join(build, "index.html"), "w") as f:
    f.write(page.replace("@SIZES@", json.dumps(sizes)).replace("@FONT_SIZES@", json.dumps(font_sizes)))
shutil.copyfile(os.path.join(src, "manifest.webmanifest"), os.path.join(build, "manifest.webmanifest"))
pictures = ("icon-192.png", "icon-512.png", "icon-maskable-512.png", "screenshot-home.png", "screenshot-match.png")
for name in pictures:
    path = os.path.join(icons, name)
    if not icons or not os.path.exists(path):
        sys.exit("make_page.py: no %s in '%s' (the native build's web_icons and scripts/web-screenshots make them)" % (name, icons))
    shutil.copyfile(path, os.path.join(build, name))

# The connectivity check asks the page's own server for this (empty) file.
open(os.path.join(build, "probe"), "w").close()

files = ["index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png",
         "ludo.js", "ludo.wasm", "ludo.data", "ludo.worker.js"]
when_wanted = ["fonts/" + name for name in fonts]
digest = hashlib.sha256()
for name in files + when_wanted:
    with open(os.path.join(build, name), "rb") as f:
        digest.update(name.encode() + b"\0" + f.read())
with open(os.path.join(src, "sw.js")) as f:
    worker = f.read()
worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
worker = worker.replace("@FILES@", json.dumps(["./"] + files))
worker = worker.replace("@WHEN_WANTED@", json.dumps(when_wanted))
with open(os.path.join(build, "sw.js"), "w") as f:
    f.write(worker)
