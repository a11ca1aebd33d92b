# "Encrypt with Quillbox" and "Decrypt with Quillbox" in the context menu of
# GNOME Files (through nautilus-python). Each starts the window with the
# chosen items; the window asks before it does anything.
import subprocess

from gi.repository import GObject, Nautilus

CONTAINER_SUFFIX = ".sec"


def _local_paths(files):
    """The local paths of the chosen items, or None when one is not local."""
    paths = []
    for item in files:
        location = item.get_location()
        path = location.get_path() if location is not None else None
        if path is None:
            return None
        paths.append(path)
    return paths


def _start(command, paths):
    subprocess.Popen(["quillbox", command, "--", *paths])


class QuillboxMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        # Nautilus 43 passes only the files; older versions the window first.
        files = args[-1]
        paths = _local_paths(files) if files else None
        if not paths:
            return []
        encrypt = Nautilus.MenuItem(
            name="QuillboxMenu::Encrypt",
            label="Encrypt with Quillbox",
            tip="Encrypt the files into containers beside them",
        )
        encrypt.connect("activate", lambda _item: _start("--encrypt", paths))
        items = [encrypt]
        if all(p.lower().endswith(CONTAINER_SUFFIX) for p in paths):
            decrypt = Nautilus.MenuItem(
                name="QuillboxMenu::Decrypt",
                label="Decrypt with Quillbox",
                tip="Turn the containers back into their files",
            )
            decrypt.connect("activate", lambda _item: _start("--decrypt", paths))
            items.append(decrypt)
        return items
