/* WavAnalyze under the interpreter: the spectrum read back from the stem, for
   silence, a constant, tones exactly on bins and an alternating signal; the
   band layouts and their keywords; stem names; every refusal. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
layouts = 'LINEARE OTTAVE TERZE CROMATICA LOGARITMICA'
p = WavAllocTrac(65536)

say '-- silence: every element 0, element 0 the number of elements'
call WavMute p, 65536
do i = 1 to words(layouts)
  r = WavAnalyze(p, word(layouts, i), 'spec')
  say left(word(layouts, i), 12) r 'spec.0 =' spec.0', elements not 0:' notzero(1)
end

say '-- the constant 100: element 1 is the DC bin squared (LINEARE), or'
say '   200 / sqrt(count) where the first band counts its bins below 20 Hz'
say '   plus one: 5, 9, 16 and 31 (200/sqrt(5) = 89.442719, 200/sqrt(31) = 35.921060)'
do i = 0 to 65535
  call WavPoke p + i, 100.5 / 32767
end
do i = 1 to words(layouts)
  call WavAnalyze p, word(layouts, i), 'spec'
  say left(word(layouts, i), 12) 'spec.0 =' spec.0', spec.1 =' spec.1', others not 0:' notzero(2)
end

say '-- a cosine of amplitude 1000 exactly on bin 150 (807.5 Hz), OTTAVE:'
say '   band 7 holds bins 119 to 237, so about 1000/sqrt(119) = 91.67'
call cosine p, 8192, 150, 1000
call WavAnalyze p, 'OTTAVE', 'spec'
do i = 0 to spec.0
  say '   spec.'i '=' spec.i
end

say '-- a sine of amplitude 1000 exactly on bin 1000 (672.9 Hz), LINEARE: element 1001'
call cosine p, 65536, 1000, 1000, 'SINE'
call WavAnalyze p, 'LINEARE', 'spec'
say '   spec.1000 =' spec.1000', spec.1001 =' spec.1001', spec.1002 =' spec.1002
say '   largest of the other elements:' largest(1001)

say '-- the band of a bin: 1000 on one bin, and the element that holds it'
say '   (a band of c bins shows 1000 / sqrt(c), the first band one count more)'
tones = 'OTTAVE 3  OTTAVE 4  OTTAVE 7  OTTAVE 8',
        'CROMATICA 15  CROMATICA 19  CROMATICA 20',
        'LOGARITMICA 30  LOGARITMICA 67  LOGARITMICA 68'
n.OTTAVE = 8192; n.CROMATICA = 32768; n.LOGARITMICA = 65536
do i = 1 to words(tones) by 2
  band = word(tones, i); bin = word(tones, i + 1)
  call cosine p, n.band, bin, 1000
  call WavAnalyze p, band, 'spec'
  top = 1
  do k = 2 to spec.0
    if spec.k > spec.top then top = k
  end
  say '  ' left(band, 11) 'bin' right(bin, 2)': spec.'top '=' spec.top', second largest' ,
      largest(top)
end

say '-- an impulse of 32767: every bin has the magnitude m = 2 x 32767 / n, so'
say '   band k (k > 1) shows m x sqrt(its bins): single-bin bands show m itself'
call WavMute p, 65536
call WavPoke p, 1
do i = 2 to words(layouts)
  band = word(layouts, i)
  call WavAnalyze p, band, 'spec'
  m = 2 * 32767 / word('8192 16384 32768 65536', i - 1)
  single = 0; first = ''
  do k = 2 to spec.0
    bins.k = format((spec.k / m) ** 2, , 0)
    if bins.k = 1 then single = single + 1
    if k <= 8 then first = first bins.k
  end
  say '  ' left(band, 11) 'bins of bands 2 to 8:' left(first, 24) 'single-bin bands:' single
end
ones = 0
do k = 2 to 39
  ones = ones + (bins.k = 1)
end
say '   LOGARITMICA bands 2 to 39 holding one bin:' ones'; band 40 holds' bins.40

say '-- alternating +1000 and -1000 lies wholly in bin n/2, which is not kept'
do i = 0 to 65535 by 2
  call WavPoke p + i, 1000.5 / 32767
  call WavPoke p + i + 1, -1000.5 / 32767
end
before = show(p, 4) show(p + 65532, 4)
do i = 1 to words(layouts)
  call WavAnalyze p, word(layouts, i), 'spec'
  say left(word(layouts, i), 12) 'spec.0 =' spec.0', elements not 0:' notzero(1)
end
say '   the trac is unchanged:' (show(p, 4) show(p + 65532, 4) = before)

say '-- keywords: the first three characters, case-sensitive; anything else is OTTAVE'
call WavMute p, 65536
bands = 'OTTAVE OTT OTTxyz TERZE TER CROMATICA CRO LOGARITMICA LOG LINEARE LIN LINxyz',
        'Lin lineare ottave OT'
do i = 1 to words(bands)
  call WavAnalyze p, word(bands, i), 'spec'
  say '  ' left(word(bands, i), 12) 'spec.0 =' spec.0
end
call WavAnalyze p, '', 'spec'
say '   (empty)      spec.0 =' spec.0

say '-- stem names: spec, SPEC. and Spec name the same stem; elements beyond'
say '   those written stay'
drop spec.
spec.12 = 'kept'
call WavAnalyze p, 'OTTAVE', 'SPEC.'
say '   SPEC.0 =' SPEC.0', SPEC.11 =' SPEC.11', SPEC.12 =' SPEC.12
drop spec.
call WavAnalyze p, 'TERZE', 'Spec'
say '   SPEC.0 =' SPEC.0
say '   249 characters (5 index digits fit in the name field) and 250:'
long = copies('S', 249)
call run 'WavAnalyze(p, "LIN", long)'
say '    its elements 0 and 32768:' value(long'.0') value(long'.32768')
longer = copies('S', 250)
call run 'WavAnalyze(p, "OTT", longer)'
say '    element 1 set:' (symbol(longer'.1') = 'VAR')
call run 'WavAnalyze(p, "OTT", longer".")'

say '-- refusals'
call run 'WavAnalyze(p, "OTT")'
call run 'WavAnalyze(p, "OTT", "spec", 4)'
call run 'WavAnalyze("abc", "OTT", "spec")'
call run 'WavAnalyze("", "OTT", "spec")'
q = WavAllocTrac(1000)  /* 1000 samples and a reserve of 16384 */
call run 'WavAnalyze(q, "TERZE", "spec")'
call run 'WavAnalyze(q, "CROMATICA", "spec")'
call run 'WavAnalyze(q + 9192, "OTTAVE", "spec")'
call run 'WavAnalyze(q + 9193, "OTTAVE", "spec")'
say '   a name that is not a variable name: no element is set'
drop spec.
call run 'WavAnalyze(p, "OTT", "1spec")'
call run 'WavAnalyze(p, "OTT", "sp ec")'
say '   SPEC.0 set:' (symbol('SPEC.0') = 'VAR')
call WavDropTrac p
call WavDropTrac q
call WavDropFuncs
exit

/* Elements from..spec.0 that are not 0.000000. */
notzero:
  c = 0
  do k = arg(1) to spec.0
    if spec.k \= '0.000000' then c = c + 1
  end
  return c

/* The largest element from 1 to spec.0 other than element skip. */
largest:
  m = 0
  do k = 1 to spec.0
    if k \= arg(1) & spec.k > m then m = spec.k
  end
  return m

/* As the shared TRY, but in this script, whose variables WavAnalyze sets. */
run:
  parse arg expr
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r
  return
refused:
  say expr '-> refused' rc
  return
