# The old file had no zero bytes at its end: all of it was history, now followed by a rectangle.
python3 - <<'PY'
import struct
data = open('app/atp007.his', 'rb').read()
old = b'dir\r\ncd x\r\nnot a rectangle at the end: xy'
assert data[:len(old)] == old, data
assert data[len(old):] == struct.pack('<4i', 0, 0, 1024, 768) + b'\0\0', data[len(old):]
PY
