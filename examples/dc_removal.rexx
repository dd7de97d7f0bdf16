/* Removing a DC offset: a tone sitting a quarter of full scale above zero is
   measured with WavAvg and moved back so that its mean is 0.
   usage: regina dc_removal.rexx */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

n = 44100
p = WavAllocTrac(n)
call WavSinOsc p, n, 441, 0.5
/* With a target, WavAvg adds (target - mean) x 32767 to every sample, and
   answers the means it measured before the shift: here the offset is put
   in, a whole number of periods of 441 Hz having a mean of 0. */
call WavAvg p, n, 0.25
parse value WavAvg(p, n) with mean magnitude
say 'with the offset: mean' mean', mean magnitude' magnitude

/* The shift itself: the mean goes back to 0, up to the truncation of the
   offset to whole sample units. The samples wrap if the shift pushes them
   past full scale, so an offset is best removed before any gain. */
parse value WavAvg(p, n, 0) with mean .
say 'removed an offset of' format(mean * 32767, , 0) 'sample units'
parse value WavAvg(p, n) with mean magnitude
say 'after: mean' mean', mean magnitude' magnitude

call WavDropTrac p
call WavDropFuncs
