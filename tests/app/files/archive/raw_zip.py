"""Writes a zip whose entries carry data already compressed by an outside tool.

usage: raw_zip.py OUT.zip NAME METHOD PLAIN_FILE DATA_FILE [NAME METHOD ...]
The CRC-32 and size come from PLAIN_FILE, the stored bytes from DATA_FILE.
"""
import struct
import sys
import zlib

out = bytearray()
central = bytearray()
args = sys.argv[2:]
count = 0
for i in range(0, len(args), 4):
    name, method, plain_file, data_file = args[i:i + 4]
    plain = open(plain_file, 'rb').read()
    data = open(data_file, 'rb').read()
    crc = zlib.crc32(plain)
    raw = name.encode()
    offset = len(out)
    out += struct.pack('<IHHHHHIIIHH', 0x04034B50, 63, 0, int(method), 0, 0x21,
                       crc, len(data), len(plain), len(raw), 0) + raw + data
    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 63, 63, 0, int(method), 0, 0x21,
                           crc, len(data), len(plain), len(raw), 0, 0, 0, 0, 0, offset) + raw
    count += 1
start = len(out)
out += central
out += struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, count, count, len(central), start, 0)
open(sys.argv[1], 'wb').write(out)
