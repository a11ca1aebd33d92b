#!/usr/bin/env python3
"""check_file_managers.py DIR: the context-menu entries in DIR, read as each
file manager reads them. Every entry starts `quillbox --encrypt` or
`quillbox --decrypt` with the chosen items, the decrypt entries match only
containers, and the GNOME Files extension, run against stand-ins for
nautilus-python, offers the right items and starts the right command."""
import configparser
import os
import sys
import types

folder = sys.argv[1]
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def read(name):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def command_of(verb):
    return "quillbox --%s %%F" % verb


for verb, matches in (("encrypt", "all/all;"), ("decrypt", "application/x-quillbox-container;")):
    dolphin = read("dolphin-%s.desktop" % verb)
    entry = dolphin["Desktop Entry"]
    check(entry["Type"] == "Service" and entry["MimeType"] == matches,
          "Dolphin %s: a service menu for %s" % (verb, matches))
    check(entry["Actions"] == verb + ";", "Dolphin %s: lists its action" % verb)
    action = dolphin["Desktop Action " + verb]
    check(action["Exec"] == command_of(verb) and action["Name"].endswith("with Quillbox"),
          "Dolphin %s: runs %s" % (verb, command_of(verb)))

    nemo = read("%s.nemo_action" % verb)["Nemo Action"]
    check(nemo["Exec"] == command_of(verb) and nemo["Selection"] == "notnone",
          "Nemo %s: runs %s on a selection" % (verb, command_of(verb)))
    check(nemo["Extensions"] == ("any;" if verb == "encrypt" else "sec;"),
          "Nemo %s: matches %s" % (verb, nemo["Extensions"]))

    caja = read("caja-%s.desktop" % verb)
    entry = caja["Desktop Entry"]
    check(entry["Type"] == "Action", "Caja %s: an action" % verb)
    profiles = [p for p in entry["Profiles"].split(";") if p]
    check(len(profiles) == 1, "Caja %s: one profile" % verb)
    profile = caja["X-Action-Profile " + profiles[0]]
    check(profile["Exec"] == command_of(verb) and profile["MimeTypes"] == matches,
          "Caja %s: runs %s on %s" % (verb, command_of(verb), matches))

    thunar = read("thunar-%s.desktop" % verb)["Desktop Entry"]
    check(thunar["Exec"] == command_of(verb), "Thunar %s: runs %s" % (verb, command_of(verb)))
    check(thunar.get("MimeType") == (None if verb == "encrypt" else matches),
          "Thunar %s: offered for %s" % (verb, thunar.get("MimeType", "every file")))

# GNOME Files: the extension against stand-ins for the modules it imports.
started = []


class MenuItem:
    def __init__(self, name, label, tip):
        self.name, self.label, self.handlers = name, label, []

    def connect(self, signal, handler):
        self.handlers.append(handler)

    def activate(self):
        for handler in self.handlers:
            handler(self)


gi = types.ModuleType("gi")
repository = types.ModuleType("gi.repository")
repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}),
                                            MenuItem=MenuItem)
gi.repository = repository
sys.modules.update({"gi": gi, "gi.repository": repository})
import subprocess  # noqa: E402

subprocess.Popen = lambda args: started.append(args)
namespace = {}
with open(os.path.join(folder, "nautilus-quillbox.py"), encoding="utf-8") as f:
    exec(compile(f.read(), "nautilus-quillbox.py", "exec"), namespace)
menu = namespace["QuillboxMenu"]()


class Item:
    def __init__(self, path):
        self.path = path

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)


def labels(paths, *window):
    items = menu.get_file_items(*window, [Item(p) for p in paths])
    return [i.label for i in items], items


got, items = labels(["/home/a/report.pdf", "/home/a/photos"])
check(got == ["Encrypt with Quillbox"], "GNOME Files: plain items offer Encrypt only")
items[0].activate()
check(started[-1] == ["quillbox", "--encrypt", "--", "/home/a/report.pdf", "/home/a/photos"],
      "GNOME Files: Encrypt starts the window with the items")
got, items = labels(["/home/a/report.cqs.sec", "/home/a/-odd.SEC"], "window")
check(got == ["Encrypt with Quillbox", "Decrypt with Quillbox"],
      "GNOME Files: containers offer Decrypt too (window passed first, as older versions do)")
items[1].activate()
check(started[-1] == ["quillbox", "--decrypt", "--", "/home/a/report.cqs.sec", "/home/a/-odd.SEC"],
      "GNOME Files: Decrypt starts the window with the containers, after --")
check(labels([None])[0] == [], "GNOME Files: nothing offered for items that are not local")
check(labels([])[0] == [], "GNOME Files: nothing offered for an empty selection")

sys.exit(1 if failures else 0)
