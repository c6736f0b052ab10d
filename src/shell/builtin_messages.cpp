// builtin_messages.cpp — the built-in message table: numbered prompts, hints and notices of
// the run time (UTF-8 here; given to callers in the internal code page).
#include "shell/builtin_messages.h"

#include <array>

#include "platform/os/text.h"

namespace telun::shell {
namespace {

// The position in the list is the message number. Entry 0 is a filler, so numbers start at 1.
// Inserting or deleting a line shifts every later number, which is why unused numbers stay as
// empty strings. A list that is too short still compiles and leaves empty views at the end, while
// one too long does not compile. Spaces at either end belong to the text: prompts leave room for
// the answer, and pieces such as " volná:" are ready to follow other text. Equal texts under
// different numbers, such as 80 and 201, are separate entries.
constexpr std::array<std::string_view, kBuiltinMessageCount + 1> kMessages = {
    "",
    "Rvs? ",  // 1
    "Zvolte režim: ",  // 2
    "Relace? ",  // 3
    "Operace? ",  // 4
    "Úplné jméno cizího souboru? ",  // 5
    "Změnit jména: ",  // 6
    "Zúžená? ",  // 7
    "Operace nad zdrojem? ",  // 8
    "Co? ",  // 9
    "Závěrečná modifikace součtové věty? ",  // 10
    "Rsc? ",  // 11
    "Rsd? ",  // 12
    "Jméno RDF vzniklého z RSC? ",  // 13
    "Data? ",  // 14
    "Index? ",  // 15
    "Pro klíče? ",  // 16
    "Ze souboru? ",  // 17
    "Do souboru? ",  // 18
    "Jméno výstupního souboru: ",  // 19
    "Zdrojový soubor: ",  // 20
    "Maximální šířka výpisu bez okraje? ",  // 21
    "Součtovat dle? ",  // 22
    "Tisknout? ",  // 23
    "Tisknout nebo en? ",  // 24
    "Průběžná modifikace virtuální věty? ",  // 25
    "Záhlaví? ",  // 26
    "K souboru? ",  // 27
    "Přidat soubor? ",  // 28
    "Rozšiřovaná? ",  // 29
    "Rozšiřující? ",  // 30
    "Rozšířená? ",  // 31
    "Spojit dle? ",  // 32
    "Druhá sada? ",  // 33
    "Doplnit? ",  // 34
    "Při chybě tisknout? ",  // 35
    "Nadpis? ",  // 36
    "Co t1? ",  // 37
    "Co t2? ",  // 38
    "Co t3? ",  // 39
    "Rvf? ",  // 40
    "Klíče? ",  // 41
    "Délka výstupní věty? ",  // 42
    "Podmíněný tiskový blok? ",  // 43
    "Zužovaná? ",  // 44
    "Podrelace? ",  // 45
    "Modifikace vstupní věty? ",  // 46
    "Text v souboru? ",  // 47
    "První stránka, kterou tisknout: ",  // 48
    "Záhlaví ",  // 49
    "Třídit dle? ",  // 50
    "Sčítaná? ",  // 51
    "Součtová? ",  // 52
    "Rozlišení? ",  // 53
    "Sčítat položky? ",  // 54
    "Do položek? ",  // 55
    "Čítač? ",  // 56
    "Soubor? ",  // 57
    "Jak? ",  // 58
    "Provést? ",  // 59
    "Zapsat? ",  // 60
    "Prázdná relace",  // 61
    " Tiskárna",  // 62
    "Zadejte heslo čtyři znaky: ýýýý",  // 63
    " 9 jehlová",  // 64
    " ROBOTRON K 6304",  // 65
    " 24 jehlová",  // 66
    " laserová",  // 67
    "Výraz: ",  // 68
    "Nenalezen!",  // 69
    "Stav před opravou:",  // 70
    "Stav po opravě:",  // 71
    "A ani nesplňuje podmínku!",  // 72
    "Příznak !=pevný formát +=podmínka",  // 73
    "Relace má xxxxxx řádků",  // 74
    "Pozor tisknu chyby",  // 75
    "Dvoják!",  // 76
    "Pozor tisknu odchylky",  // 77
    "Tisknu ...",  // 78
    "Paměť volná:",  // 79
    "Parametry v souboru: ",  // 80
    "Paměť obsazená:",  // 81
    " volná:",  // 82
    " - prázdná relace",  // 83
    "Příznak +=operace nad vstupem <=cizí věta bez CR LF",  // 84
    " \"=cizí věta s CR LF",  // 85
    "Příznak",  // 86
    " <=cizí věta bez CR LF",  // 87
    " !=operace nad výstupem",  // 88
    " neexistuje",  // 89
    "peof",  // 90
    "Paměť proměnných přeplněna",  // 91
    "Zbývající paměť [B]: xxxxxxx  XMS: xxxxxxxx  PROM: xxxxxx HLV: xxx",  // 92
    " slov délka věty",  // 93
    "Operace / přetečení",  // 94
    "#",  // 95
    "#",  // 96
    "#",  // 97
    "Pracuji ...",  // 98
    "Navrat do Vaved-UDEREv prikazem EXIT",  // 99
    " Disk   : ",  // 100
    " Adresář: ",  // 101
    " Soubor : ",  // 102
    "Málo parametrů",  // 103
    "Požadovaná sestava (protokol) je prázdná",  // 104
    "Umožnit čtení souboru: ",  // 105
    "Chybný CMP",  // 106
    " mnoho údajů",  // 107
    "Příliš složitá úloha",  // 108
    "Operace * přetečení",  // 109
    "Relace ",  // 110
    "Základ pw() záporný",  // 111
    "Oprava: ",  // 112
    "OP. - opakuj, LP. - tiskárna, PO. - nové podmínky",  // 113
    "Tisknout a-ANO <cr>-NE c-KONEC? ",  // 114
    "Operace + přetečení",  // 115
    "Málo paměti!",  // 116
    " nedefinovaná nebo špatný formát!",  // 117
    "Řádků na stránce? ",  // 118
    "PTB pro nadpis stránky? ",  // 119
    "Okraj? ",  // 120
    "Závěr ",  // 121
    "Tisknout od stránky? ",  // 122
    "Datum M.R? ",  // 123
    "Vedlejší nadpis? ",  // 124
    "Tisknout každou větu? ",  // 125
    "Počet agregačních klíčů? ",  // 126
    "Počet pomocných proměnných? ",  // 127
    "Počet opakování výpisu? ",  // 128
    "PAB před tiskem? ",  // 129
    "Agregační klíče? ",  // 130
    "NTB před výběrovým výrazem? ",  // 131
    "PAB nad řádkem? ",  // 132
    "xx. úrovně? ",  // 133
    "Zvyšte deklaraci pom.proměnných na:",  // 134
    "Pomocné řetězcové proměnné musí být deklarovány",  // 135
    "Minimální paměť ve slovech je:",  // 136
    " řádek chybný KS",  // 137
    " začíná třídění",  // 138
    " byl setříděn!",  // 139
    " dle ",  // 140
    "Režimy: ",  // 141
    "Vytištěno",  // 142
    " a/n? ",  // 143
    " [A,N,G,Q]? ",  // 144
    " kB volných z ",  // 145
    " souborů  ",  // 146
    " bytů",  // 147
    "Proměnná ",  // 148
    "Stiskněte cokoliv ...",  // 149
    "S-krok, Q-běž, Esc-konec",  // 150
    "Editování: pohyb-End Home šipky, vlož/přepiš-Ins, mazání-Del BS, konec-Enter Esc",  // 151
    "Odmítnuto!",  // 152
    "Obnovit?",  // 153
    "A,Enter-ano N-ne",  // 154
    " ^C konec ",  // 155
    " ^C konec * ^E editor * Shift^ historie",  // 156
    "li-listy r2-dvoj.řádky mp-drobný tisk ce-vše ka-kód Zerazid pr-program",  // 157
    "<Enter> konec",  // 158
    "S-krok Q-běž C-stop N-netiskni",  // 159
    "S-krok Q-běž C-stop T-tiskni",  // 160
    "S-čekej C-stop T-tiskni",  // 161
    "S-čekej C-stop N-netiskni",  // 162
    "S-stůj Q-běž C-stop",  // 163
    "Blok:",  // 164
    "Vyměňte papír a dejte <Enter> nebo Esc-stop",  // 165
    "Další strana <Enter> nebo C-stop",  // 166
    "Varování - nemám pamět pro globální návěští",  // 167
    "Generuji obrázek ...           Esc-konec",  // 168
    "Tisknu ...                     Esc-konec",  // 169
    "Generuji obrázek ... (do XMS)  Esc-konec",  // 170
    "Zrušit?",  // 171
    "Soubor s obrázkem: ",  // 172
    ". úroveň globálu",  // 173
    "Lokální proměnné",  // 174
    "Windows bez tiskárny",  // 175
    "Index jen k newrda",  // 176
    "Opravdu zlikvidovat data na ",  // 177
    "",  // 178
    "",  // 179
    "",  // 180
    "",  // 181
    "Uživatel: ",  // 182
    "Soubor již není otevřen!",  // 183
    "Počet souborů chybný",  // 184
    "Konec trasovaní",  // 185
    "Restart RA2 selhal",  // 186
    "Tato disketa soubor neobsahuje!",  // 187
    "Pokračuji v dekompresi ...",  // 188
    "Vložte další disketu a stiskni cokoliv ...",  // 189
    "Původní data budou zničena!!",  // 190
    "Čistím disketu",  // 191
    " nejde vytvořit!",  // 192
    " kompresuji ...",  // 193
    "Na disketě je poslední část souboru, ne první!",  // 194
    "Disketa číslo ",  // 195
    "Vložte správnou disketu a stiskni cokoliv nebo ESC konec!",  // 196
    " dekompresuji ...",  // 197
    "Rozpakovaní s chybou",  // 198
    "Položka ",  // 199
    "_save/_load - funkce nejsou implementovány",  // 200
    "Parametry v souboru: ",  // 201
    "PTB před výběrovým výrazem?",  // 202
    "PTB pro protokol?",  // 203
    " nejde vytvorit tento adresar!",  // 204
    "Pri spusteni zadejte pristupny disk: RA2 X:",  // 205
    "",  // 206
    "",  // 207
    "",  // 208
    "",  // 209
    "",  // 210
    "",  // 211
    "Soubor zkrácen! Příliš mnoho řádků",  // 212
    "Počet vět: xxxxxxxxx z toho setříděno: xxxxxxxxx Kód: x",  // 213
    "Délka věty: xxxx bytů. Typ souboru: ",  // 214
    "Poslední aktualizace: yy.yy.yy xx:xx:xx",  // 215
    "volná délka",  // 216
    "pevná délka",  // 217
    "Položka              při převodu přeplněna - věta:",  // 218
    "Menu širší o    ",  // 219
    "Menu vyšší o    ",  // 220
    "ř Otočit   9ř Šířka  999 mmř Výška  999 mmř Vlevo  999 mmř Nahoře 999 mmř Tučnos",  // 221
    " má xxxxxxxxxx řádků",  // 222
    " setříděna na xxx %, sekvenční dohledání",  // 223
    " DÉLKA",  // 224
    " ÚR",  // 225
    " POŘ",  // 226
    " Nesmí být menší než      ",  // 227
    " Může být nejvýše       ",  // 228
    " - prázdná tabulka",  // 229
    "Prohlížet nebo ESC konec",  // 230
    "Opravovat nebo ESC konec",  // 231
    "ostatní",  // 232
    "Výpis souboru: ",  // 233
    "Chyba číslo xxx",  // 234
    "Tabulka má xxxxxx řádků",  // 235
    "xVyberte řádekxxEsc - konec",  // 236
    "xxxxxxxxVstOpr000000ZapsatZrušitNeplatí A,Enter(ano) K(ano a konec) N(ne)",  // 237
    "Neplatí",  // 238
    "Platí  ",  // 239
    " Editace memo ",  // 240
    " Prohlížení memo ",  // 241
    "",  // 242
    " Zadejte podmínku ",  // 243
    "Soubor bude nevratně zašifrován",  // 244
    "Zašifrovat [a/n]",  // 245
    "Opravdu zrušit opravy?",  // 246
    "Výpis ze souboru: ",  // 247
    "Opravdu nový soubor",  // 248
    "Řádek",  // 249
    "Přepsat a/n? ",  // 250
    "xCtrl CxxEnter pokračovat",  // 251
    "Doplněné řádky AKK do ",  // 252
    "******Opravené řádky******",  // 253
    "******Nové řádky******",  // 254
    "****Zrušen****",  // 255
    "Stav před opravou",  // 256
    "Stav po opravě",  // 257
    "Doplnění relace ",  // 258
    " konverzačně",  // 259
    "Chyba tiskové fronty ",  // 260
    "",  // 261
    "Vložte disketu číslo: ",  // 262
    "Tato disketa má číslo: ",  // 263
    "Pokračuji v kompresi ...",  // 264
    " formulářovým vstupem",  // 265
    "x xxxxxxx souborů xxxxxxxxxx kB ",  // 266
    "x Adresář A: ",  // 267
    "",  // 268
    "",  // 269
    "",  // 270
    "Otvírám ",  // 271
    "Vytvářím ",  // 272
    "Zavírám ",  // 273
    "Nový adresář",  // 274
    "x Kontextová nápověda ",  // 275
    "x Pd/Pu-stránky ^Pu/^Pd-1./posl. Enter-odkaz Bs-zpět Esc-konec ",  // 276
    "x Bs-zpět Esc-konec ",  // 277
    " Prohlížení souboru ",  // 278
    " Oprava souboru ",  // 279
    "Uložit, přejmenovat nebo ESC zrušit",  // 280
    "Nesprávné kapitola helpu: xxxxx",  // 281
    "Číslo kapitoly se opakuje: xxxxx",  // 282
    "Nesprávné číslo odkazu: xxxxx",  // 283
    "Prázdná kapitola: xxxxx",  // 284
    "Kapitola xxxxx má více jak 1024 řádků",  // 285
};

}  // namespace

// Returns a view of a string literal, so it stays valid for the whole run and nothing has to be
// freed. An unused number such as 178 and a number outside the table such as 286 both give an
// empty view, so a caller cannot tell the two apart by the result. Positions counted in this form
// are bytes of UTF-8: in message 74 the placeholder starts at byte 11, although only 10 characters
// stand before it, because "á" takes two bytes.
std::string_view builtin_message_utf8(int n) {
  // The range is tested while n is still signed. A negative number turned into size_t first would
  // become a huge index. Number 0 is refused here too, so the filler entry is never read, and 285
  // is the last number that reaches the array, which has 286 entries.
  return n >= 1 && n <= kBuiltinMessageCount ? kMessages[static_cast<std::size_t>(n)] : std::string_view();
}

// Converts anew on each call and returns a separate string, so a caller may overwrite the
// placeholders without touching the table or another caller's copy. Placeholders should be located
// in this converted text and not at offsets taken from the UTF-8 form, since accented letters
// before them change the byte count. Numbers without a text pass an empty view to the conversion.
std::string builtin_message(int n) { return os::utf8_to_internal(builtin_message_utf8(n)); }

}  // namespace telun::shell
