/* The examples of the editing and generator reference run as documented,
   each in an interpreter of its own; the files they write are checked by
   SoX. */
call examples 'test_tone fade_out crossfade peak_search',,
              'tone_1khz.wav fade_out.wav crossfade.wav'
