# The menu file read back entry by entry from its layout, by a reader of its own.
/usr/bin/python3 - <<'PY'
import struct, sys
data = open('main.xmn', 'rb').read()
length = struct.unpack_from('<I', data, 0)[0]
assert length % 44 == 0, length
texts = data[4 + length:]
def text(off): return texts[off:texts.index(b'\0', off)].decode('latin-1')
rows = []
for i in range(length // 44):
    e = data[4 + 44 * i: 4 + 44 * (i + 1)]
    t, v, key = struct.unpack_from('<III', e, 0)
    flags, last, has, nxt, sub = struct.unpack_from('<HBBII', e, 28)
    rows.append((text(t), text(v), key, flags & 0x3FF, bool(flags & 0x400), flags & 0xF800, last, has, nxt, sub))
want = [
    ('Soubor', '', 0, 0, True, 0x1000, 0, 1, 4 * 44, 44),
    ('Otevrit', 'open', 317, 1, True, 0x1000, 0, 1, 44, 0),
    ('Extra', 'extra', 0, 1, False, 0x1000, 0, 1, 44, 0),
    ('Konec', 'quit', 0, 1, False, 0x1000, 1, 1, 0, 0),
    ('Napoveda', 'help', 0, 0, False, 0x1000, 1, 1, 0, 0),
]
if rows != want:
    print('entries differ:', rows, file=sys.stderr)
    sys.exit(1)
PY
# The swap file of the large menu is gone.
if ls big*.men >/dev/null 2>&1; then echo "swap file left: $(ls big*.men)" >&2; exit 1; fi
