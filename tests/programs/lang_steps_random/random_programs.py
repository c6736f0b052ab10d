#!/usr/bin/env python3
"""Writes random TELUN programs of loops, conditions, number assignments, built-ins and
subroutine calls in expressions (seeded, so the same programs every run): prog00.cmd,
prog01.cmd, ... in the current folder, with the files they include (progNN_K.inc).
Conditional sections test only what the compiler decides the same way (names never defined,
constant conditions), so that the source and the compiled forms hold the same lines."""
import random
import sys

NUMBERS = ["a", "b", "c", "d"]
ELEMENTS = ["e{1}", "e{2}", "e{1 + 2}"]


def operand(r):
    choice = r.random()
    if choice < 0.5:
        return r.choice(NUMBERS)
    if choice < 0.7:
        return str(r.randint(-5, 9))
    if choice < 0.8:
        return r.choice(["0.5", "1.25", "-0.75"])
    if choice < 0.83:
        return r.choice(["4611686018427387904", "9223372036854775", "99999999999999999"])
    if choice < 0.87:
        return r.choice(ELEMENTS)
    if choice < 0.93:
        return builtin(r)
    if choice < 0.95:
        # A subroutine call inside a longer expression, its argument computed.
        return f"ztwo({r.choice(NUMBERS)} {r.choice('+-*')} {r.choice(NUMBERS + ['2'])})"
    return r.choice(NUMBERS + ["i1", "i2"])


def builtin(r):
    # Built-ins over numbers, nested in one another and around subroutine calls.
    a, b = r.choice(NUMBERS), r.choice(NUMBERS + ["i1", "0", "-3", "1.5"])
    return r.choice([f"zb({a}, {b})", f"zb({a} * 7, 3)", f"dv({a}, {b})", f"abs({a} - {b})", f"sgn({a})",
                     f"zb(abs({a}) + 1, 4)", f"zb(zthree({a}, {b}), 5)", f"ztwo(zb({a}, 3))",
                     f"de(72000 + zb(abs({a}), 300))", f"strl(\"ab\" + {a})"])


def expression(r):
    shape = r.random()
    if shape < 0.3:
        return operand(r)
    if shape < 0.7:
        return f"{operand(r)} {r.choice('+-')} {operand(r)}"
    ops = r.choice(["*", "+", "-", "/", "/"])
    return f"{operand(r)} {r.choice('+-+-*')} {operand(r)} {ops} {r.choice(['2', '3', operand(r)])}"


def condition(r):
    return f"{operand(r)} {r.choice(['<', '<=', '=', '<>', '>', '>='])} {operand(r)}"


def simple(r):
    kind = r.random()
    if kind < 0.45:
        return f".setn {r.choice(NUMBERS)} = {expression(r)}"
    if kind < 0.65:
        return f".{r.choice(['inc', 'dec'])} {r.choice(NUMBERS)}"
    if kind < 0.7:
        return f'.sets t = "{r.choice("xyz")}" + {r.choice(NUMBERS)}'
    if kind < 0.75:
        # Texts that grow past their capacity and past the short form, and start again.
        return r.choice(['.sets t = t + "ab" + a', '.sets t = ""', '.sets t = t + "-"', '.write 1 "t=" + t'])
    if kind < 0.8:
        return f'.write 1 "{r.choice(NUMBERS)}=" + {r.choice(NUMBERS)}'
    if kind < 0.85:
        # Screen output: an expression, or the literal rest of the line.
        row = r.randint(0, 20)
        return r.choice([f'.xyz {row} {r.randint(0, 40)} "v=" + {r.choice(NUMBERS)}', f".xyz {row} 2 plain text"])
    if kind < 0.92:
        # A text for a moment: the variable's place and type change under the kept steps.
        v = r.choice(NUMBERS)
        return f'.sets {v} = "q" ; .setn {v} = {r.randint(-2, 6)}'
    if kind < 0.96:
        # An element, by a constant index or one computed from a counter.
        return r.choice([f".setn {r.choice(ELEMENTS)} = {expression(r)}", f".setn e{{i1}} = {operand(r)}"])
    return f".setn {r.choice(NUMBERS)} = {r.choice(NUMBERS)}"


def section(r):
    # A conditional section whose choice the compiler makes as the reader does.
    taken, skipped = r.choice([("#ifndef nowhere", "#ifdef nowhere"), ("#if(1 = 1)", "#if(1 = 2)"),
                               ("#ifnot(2 < 1)", "#ifnot(1 = 1)")])
    head = r.choice([taken, skipped])
    body = [simple(r) for _ in range(r.randint(1, 3))]
    other = [simple(r) for _ in range(r.randint(0, 2))]
    return "\n".join([head] + body + (["#else"] + other if other or r.random() < 0.3 else []) + ["#endif"])


def line(r):
    kind = r.random()
    if kind < 0.03:
        return section(r)
    if kind < 0.05:
        return ".gosub .bump"
    if kind < 0.08:
        return f".setn {r.choice(NUMBERS)} = ztwo({r.choice(NUMBERS)}) + 1"
    if kind < 0.1:
        # A subroutine run from a command's expression.
        return r.choice([f'.sets t = "z" + ztwo({r.choice(NUMBERS)})', f'.write 1 "w=" + ztwo({r.choice(NUMBERS)})'])
    if kind < 0.14:
        # Subroutines whose run moves the caller's variables (a global text grows), read
        # again after the call in the same statement and the next.
        v, u = r.choice(NUMBERS), r.choice(NUMBERS)
        return r.choice([f".setn {v} = zgrow({u}) + {u} + zb({v}, 4)", f".if(zgrow({u}) > {v}) .inc {u}",
                         f'.write 1 "g=" + gs + " " + zthree({v}, {u}) + " " + {v}',
                         f".setn {v} = zthree({u}, zthree({v}, 2)) - {u}"])
    if kind < 0.55:
        return simple(r)
    if kind < 0.75:
        tail = simple(r) if r.random() < 0.6 else f"{simple(r)} ; {simple(r)}"
        return f".{r.choice(['if', 'if', 'ifnot'])}({condition(r)}) {tail}"
    if kind < 0.85:
        return f".if({condition(r)}) {simple(r)} .else {simple(r)}"
    if kind < 0.92:
        return f".if({condition(r)}) {{\n{simple(r)}\n{simple(r)}\n}}"
    return f"{simple(r)} ; {simple(r)}"


def loop(r, counter, depth):
    out = [f".setn {counter} = 0", f".do({counter} < {r.randint(1, 40)})", f".inc {counter}"]
    for _ in range(r.randint(2, 7)):
        choice = r.random()
        if depth < 2 and choice < 0.15:
            out += loop(r, "i2", depth + 1)
        elif choice < 0.2:
            # An error in the lines after it goes on with the next line (once).
            out.append(".onerr #")
        elif choice < 0.3:
            # A jump forwards over a few lines of the body.
            label = f".s{r.randint(0, 10**6)}"
            out += [f".if({condition(r)}) .goto {label}", line(r), line(r), f"{label}:"]
        else:
            out.append(line(r))
    if r.random() < 0.2:
        out.append(f".if({condition(r)}) .break")
    out.append(".end_do")
    return out


def goto_loop(r):
    # A loop made of a label and a jump back to it, counted by i3.
    label = f".g{r.randint(0, 10**6)}"
    out = [".setn i3 = 0", f"{label}:", ".inc i3"]
    for _ in range(r.randint(2, 5)):
        out.append(line(r))
    out.append(f".if(i3 < {r.randint(1, 30)}) .goto {label}")
    return out


def program(r, includes):
    out = [".open 1 out.txt"] + [f".setn {v} = {r.randint(-3, 5)}" for v in NUMBERS + ["i1", "i2", "i3"]]
    out += [f".setn e{{{k}}} = {r.randint(-3, 5)}" for k in (1, 2, 3)]
    out.append('.sets t = ""')
    out += ['.sets gs = "g"', ".global gs"]
    # Included files, each a few lines; one is included from inside another.
    for k, name in enumerate(includes):
        if k == 0:
            continue
        out.append(f"/i,{name}")
    for _ in range(r.randint(2, 4)):
        choice = r.random()
        out += loop(r, "i1", 1) if choice < 0.6 else goto_loop(r) if choice < 0.85 else [line(r)]
        if includes and r.random() < 0.5:
            out.append(f"/i,{r.choice(includes)}")
    out.append('.write 1 "end a=" + a + " b=" + b + " c=" + c + " d=" + d + " t=" + t')
    out.append(".close 1")
    out.append(".exit")
    # The subroutines the lines call: one by .gosub, one from expressions with a value back.
    out += [".bump:", ".inc c", ".if(c > 50) .setn c = 0", ".return"]
    out += [".ztwo: (v)", ".setn w = v * 2", ".setn z = 0", ".zl:", ".inc z", ".if(z < 3) .goto zl",
            ".if(w > 1000) .setn w = 7", ".return(w)", ".end_call"]
    out += [".zthree: (x, y)", ".if(y = 0) .return(x)", ".return(zb(x, y) + x * 3)", ".end_call"]
    out += [".zgrow: (v)", '.if(strl(gs) > 60) .sets gs = "g"', '.sets gs = gs + "ab"',
            ".return(zb(v, 5) + strl(gs))",
            ".end_call"]
    return "\n".join(out) + "\n"


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    r = random.Random(20261218)
    for n in range(count):
        includes = [f"prog{n:02d}_{k}.inc" for k in range(r.randint(0, 3))]
        for k, name in enumerate(includes):
            lines = [simple(r) for _ in range(r.randint(1, 4))]
            if k == 0 and len(includes) > 1:
                lines.append(f"/i,{includes[1]}")
            with open(name, "w") as f:
                f.write("\n".join(lines) + "\n")
        with open(f"prog{n:02d}.cmd", "w") as f:
            f.write(program(r, includes))


if __name__ == "__main__":
    main()
