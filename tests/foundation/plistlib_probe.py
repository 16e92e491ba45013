"""Python's plistlib as an independent writer and reader for the platform tests.

  plistlib_probe.py sample xml|binary PATH   writes the sample settings dictionary to PATH
  plistlib_probe.py dump PATH                prints the file's value as JSON, every value
                                             tagged with its property-list type
"""
import datetime
import json
import plistlib
import sys

FORMATS = {"xml": plistlib.FMT_XML, "binary": plistlib.FMT_BINARY}


def sample():
    return {
        "r": 0.25,
        "open": "1",
        "name": "h\u00e9llo",
        "big": 2**40,
        "negative": -7,
        "tenth": 0.1,
        "yes": True,
        "no": False,
        "saved": datetime.datetime(2024, 2, 29, 12, 30, 5),
        "blob": bytes([0, 1, 2, 255]),
        "list": [1, "two", [3.5]],
        "nested": {"deeper": {"flag": True, "count": 5}},
    }


def tagged(value):
    if isinstance(value, bool):
        return ["bool", value]
    if isinstance(value, int):
        return ["integer", value]
    if isinstance(value, float):
        return ["real", value]
    if isinstance(value, str):
        return ["string", value]
    if isinstance(value, bytes):
        return ["data", value.hex()]
    if isinstance(value, datetime.datetime):
        return ["date", value.isoformat()]
    if isinstance(value, list):
        return ["array", [tagged(item) for item in value]]
    if isinstance(value, dict):
        return ["dict", {key: tagged(item) for key, item in value.items()}]
    raise TypeError(type(value).__name__)


def main():
    mode = sys.argv[1]
    if mode == "sample":
        with open(sys.argv[3], "wb") as out:
            plistlib.dump(sample(), out, fmt=FORMATS[sys.argv[2]])
    else:
        with open(sys.argv[2], "rb") as source:
            value = plistlib.load(source)
        print(json.dumps(tagged(value), sort_keys=True, ensure_ascii=True, separators=(",", ":")))


main()
