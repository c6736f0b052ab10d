#!/usr/bin/env python3
"""Per station: its records, the sum of their append counters and the rewrites it counted."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
start, length = struct.unpack_from("<IH", data, 4)
count = struct.unpack_from("<I", data, 0x10)[0]
records = [0] * 10
counters = [0] * 10
rewrites = [0] * 10
for n in range(count):
    at = start + n * length
    station, counter = struct.unpack_from("<ii", data, at + 2)
    records[station] += 1
    counters[station] += counter
    for k in range(1, 10):
        rewrites[k] += struct.unpack_from("<i", data, at + 2 + 4 * (k + 1))[0]
print("records", count)
for k in range(1, 9):
    print("station", k, "records", records[k], "counters", counters[k], "rewrites", rewrites[k])
