"""Python's plistlib as an independent reader and writer for the codec's tests.

  plistlib_bridge.py convert xml|binary   reads a property list on stdin, writes it in that form
  plistlib_bridge.py rich xml|binary      writes the sample value the tests also build in C++
"""
import datetime
import plistlib
import sys

FORMATS = {"xml": plistlib.FMT_XML, "binary": plistlib.FMT_BINARY}


def rich_value():
    return {
        "string": "h\u00e9llo <&> w\u00f6rld \U0001F600",
        "empty": "",
        "int": 42,
        "negative": -7,
        "int64max": 2**63 - 1,
        "int64min": -(2**63),
        "uint64max": 2**64 - 1,
        "half": 0.5,
        "zero": 0.0,
        "yes": True,
        "no": False,
        "date": datetime.datetime(2024, 2, 29, 12, 0, 0),
        "data": bytes(range(100)),
        "nodata": b"",
        "array": [1, "two", [], {}],
        "nested": {"deeper": {"blob": bytes(range(200, 256)) * 2}},
    }


def main():
    mode, form = sys.argv[1], FORMATS[sys.argv[2]]
    if mode == "convert":
        value = plistlib.loads(sys.stdin.buffer.read())
    else:
        value = rich_value()
    sys.stdout.buffer.write(plistlib.dumps(value, fmt=form, sort_keys=True))


main()
