"""The headless dumps' pictures read back for the test scripts, with Debian's python3-pil."""

from PIL import Image


def read_png(path):
    """Width, height, palette ((red, green, blue) by colour number) and the colour numbers row by
    row (bytes) of a palette PNG such as the dumps write."""
    with Image.open(path) as image:
        assert image.format == "PNG" and image.mode == "P", (
            "%s: expected a palette PNG, found %s %s" % (path, image.format, image.mode))
        width, height = image.size
        flat = image.getpalette()
        data = image.tobytes()
    palette = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
    return width, height, palette, [data[y * width:(y + 1) * width] for y in range(height)]


def read_png_indices(path):
    """The colour numbers of a palette PNG, row by row."""
    return read_png(path)[3]
