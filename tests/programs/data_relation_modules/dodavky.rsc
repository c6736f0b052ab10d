delka 24
polozka cislo 1 6 cislo
polozka jmeno 7 12 text
polozka castka 19 6 cislo 2
